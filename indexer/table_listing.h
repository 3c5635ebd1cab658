// A folder of a drive read from its file table, listed exactly as the
// system's listing lists it: the same entries, names, sizes and order.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

#include "indexer/file_table.h"
#include "indexer/folder_listing.h"
#include "platform/listing.h"

// Whether folders open for listing. Where the system's listing keeps the
// name order, the system is asked once per security descriptor: folders that
// share one are granted the same access, and a volume has few of them, so a
// build asks a handful of times instead of once a folder. A folder that does
// not open is asked about every time: it may be gone rather than refused.
// Listings of one drive ask from two threads at once.
class FolderOpenings {
public:
    using Opener = bool (*)(const std::string& diskPath, std::string& order);
    explicit FolderOpenings(bool byDescriptor = ListingKeepsNameOrder(),
                            Opener opener = FolderOpens)
        : ByDescriptor(byDescriptor), Open(opener) {}

    // FolderOpens for the folder at diskPath whose descriptor's key is
    // securityId (0: unknown, always asked).
    bool Opens(uint32_t securityId, const std::string& diskPath, std::string& order);

private:
    const bool ByDescriptor;
    const Opener Open;
    std::mutex Lock;
    std::unordered_set<uint32_t> Granted;
};

// A drive read from its file table, and what its listings learn as they go.
struct TableDrive {
    FileTable Table;
    mutable FolderOpenings Openings;
};

// Fills out as ListFolder would for the folder at diskPath, whose record in
// table is folder. Entries with a reparse point or the system bit (links,
// junctions, mounts, and what a driver may show as a link) are described by
// the system, one by one; every other fact comes from the table. The order
// is the table's, the file system's name order, unless the system's listing
// keeps an order of its own. A subfolder listed in its turn from the table
// carries its record.
void ListTableFolder(const TableDrive& drive, uint32_t folder, const std::string& diskPath,
                     FolderListing& out);

// Whether the system's listing gives every name of the tree under the root
// that a walk from the table meets; checked before a line is written.
bool TableNamesListable(const FileTable& table);
