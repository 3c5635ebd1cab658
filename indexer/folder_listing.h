// One folder's entries read whole, so that a folder can be listed ahead of
// its turn and written out when its turn comes.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/listing.h"

struct ListedEntry {
    uint32_t NameAt;  // the recorded name, in Names
    uint32_t NameLength;
    uint32_t DiskNameAt;  // the disk name, in Names; length 0 when the recorded name is it
    uint32_t DiskNameLength;
    uint32_t Size;  // as its line records it
    bool Walked;    // a folder whose contents are listed in their turn
    // Its record in the drive's file table, where its contents are listed
    // from the table; 0 when they are listed through the system.
    uint32_t TableRecord;
};

// The identity a mount's entry came with, for the entry at Entries[Entry].
struct EntryIdentity {
    uint32_t Entry;
    FolderIdentity Identity;
};

struct FolderListing {
    bool Started = false;  // false: the listing could not be started
    // The folder's own identity, where the listing tells it.
    bool Identified = false;
    FolderIdentity Identity{};
    // The mounts among the entries whose identity came with them; few or none.
    std::vector<EntryIdentity> Mounts;
    std::vector<ListedEntry> Entries;  // in the listing's order, "." and ".." left out
    std::string Names;
    // What the listing threw, handed to the walk when the folder's turn comes.
    std::exception_ptr Error;

    const char* Name(const ListedEntry& entry) const { return Names.data() + entry.NameAt; }
    void Clear();
};

// Adds the entry data describes as the listing of a folder gives it, "."
// and ".." left out; tableRecord as ListedEntry keeps it.
void AddListedEntry(const ZadeFindData& data, uint32_t tableRecord, FolderListing& out);

// Lists the folder at diskPath through the listing services in use, into out.
// A listing that fails midway keeps what it gave; anything thrown is kept in
// out.Error.
void ListFolder(const std::string& diskPath, FolderListing& out);
