// The folders found but not yet written out, first in, first out, each with
// its listing once it has been read.
//
// How it works: the walk appends the subfolders of each folder it writes out
// and takes folders back in the order they were found. A folder is listed
// once, by whoever claims it first: the walk at the folder's turn, or a
// second thread that lists waiting folders ahead of their turn (ListAhead),
// so that listing, the cost of a build, runs on two threads while the lines
// keep the order of a walk on one. The walk, while the folder in turn is
// still being listed by the other thread, lists the next waiting one itself
// instead of waiting idle. Folders are claimed in queue order, so those
// listed or being listed are always the first ones. One lock guards it all,
// held only to move a folder from state to state, never while listing; how
// far ahead the listings may run is capped, in entries and in folders.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "indexer/folder_listing.h"

struct TableDrive;

struct QueuedFolder {
    std::string Recorded;  // the path the index records, spaces intact
    std::string OnDisk;    // the path the listing takes; empty when Recorded is it
    // Its identity, where its parent's listing told it (a mount on Windows).
    bool Identified = false;
    FolderIdentity Identity{};
    // The drive's file table and the folder's record in it, where it is
    // listed from the table; none: listed through the system. The table
    // lives as long as a folder of its drive waits.
    std::shared_ptr<const TableDrive> Table{};
    uint32_t Record = 0;

    const std::string& DiskPath() const { return OnDisk.empty() ? Recorded : OnDisk; }
};

// Lists folder into out, from its table or through the system.
void ListQueuedFolder(const QueuedFolder& folder, FolderListing& out);

class FolderQueue {
public:
    // Listings read ahead of their turn hold at most this many entries...
    static constexpr size_t kAheadEntries = 64 * 1024;
    // ...and this many folders.
    static constexpr size_t kAheadFolders = 4096;

    FolderQueue() = default;
    FolderQueue(const FolderQueue&) = delete;
    FolderQueue& operator=(const FolderQueue&) = delete;

    // Appends the subfolders found in one folder, in their order.
    void Append(std::vector<QueuedFolder>& found);
    // Takes the folder in turn into folder and its listing into listing
    // (whose old content is given back for reuse), listing it now when nobody
    // has; false when no folder waits.
    bool TakeNext(QueuedFolder& folder, std::unique_ptr<FolderListing>& listing);
    // Lists waiting folders ahead of their turn until Stop; the body of the
    // read-ahead thread.
    void ListAhead();
    // Ends ListAhead; folders still waiting stay.
    void Stop();

    size_t Waiting() const;

private:
    enum class State { Waiting, Claimed, Listed };
    struct Slot {
        QueuedFolder Folder;
        State Is = State::Waiting;
        std::unique_ptr<FolderListing> Listing;
    };

    // Under Lock: the next folder to claim, if the cap allows; nullptr if none.
    Slot* ClaimNextLocked();
    // Lists a claimed slot's folder without the lock, then marks it listed.
    void ListClaimed(Slot& slot, std::unique_lock<std::mutex>& hold);
    std::unique_ptr<FolderListing> SpareLocked();

    mutable std::mutex Lock;
    std::condition_variable Changed;
    std::deque<Slot> Slots;
    size_t Claimed = 0;       // Slots[0, Claimed) are claimed or listed
    size_t AheadEntries = 0;  // entries of listed folders not yet taken
    bool Stopping = false;
    std::vector<std::unique_ptr<FolderListing>> Spare;
};
