// A folder of a drive read from its file table, listed exactly as the
// system's listing lists it: the same entries, names, sizes and order.
#pragma once

#include <cstdint>
#include <string>

#include "indexer/file_table.h"
#include "indexer/folder_listing.h"

// Fills out as ListFolder would for the folder at diskPath, whose record in
// table is folder. Entries with a reparse point or the system bit (links,
// junctions, mounts, and what a driver may show as a link) are described by
// the system, one by one; every other fact comes from the table. The order
// is the table's, the file system's name order, unless the system's listing
// keeps an order of its own. A subfolder listed in its turn from the table
// carries its record.
void ListTableFolder(const FileTable& table, uint32_t folder, const std::string& diskPath,
                     FolderListing& out);

// Whether the system's listing gives every name of the tree under the root
// that a walk from the table meets; checked before a line is written.
bool TableNamesListable(const FileTable& table);
