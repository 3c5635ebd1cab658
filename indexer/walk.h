// The breadth-first folder walk: one folder per call, one index line per
// entry, the progress record brought up to date after every entry.
//
// How it works: the walk runs on the build's worker; it keeps its counters
// (entries, the folder being listed, the folders found) itself and publishes
// them to the progress record, which it never reads; the record starts from
// zero with the build's claim. A second thread lists folders ahead.
//
// A folder is listed once, at some moment after its parent's line was written
// and before its own entries are: at its turn, or earlier on the read-ahead
// thread (see folder_queue.h). The lines, their order, the counters, Percent
// and the status text are those of a walk that lists each folder at its turn.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "index/index_writer.h"
#include "indexer/folder_queue.h"

// ReadPos / QueueLength * 100, in double precision, truncated.
int32_t ProgressPercent(int32_t readPos, int32_t queueLength);

class FolderWalk {
public:
    enum ReadAhead { kReadAhead, kNoReadAhead };

    // Writes lines to stream; stop, when given, ends the walk between folders.
    explicit FolderWalk(IndexWriter& stream, ReadAhead readAhead = kReadAhead,
                        const std::atomic<bool>* stop = nullptr);
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;
    ~FolderWalk();  // ends the read-ahead thread

    // Lists folder, or with nullptr the next folder of the queue, into the
    // stream. Returns 1 after a listing, 0 when called without a folder on a
    // drained queue; when the listing cannot start, 1 while folders wait in
    // the queue, else 0.
    int32_t WalkFolder(const char* folder);
    // The same, where a folder given is the root of table's drive (none:
    // listed through the system), so that its tree is listed from the table.
    int32_t WalkFolder(const char* folder, std::shared_ptr<const TableDrive> table);
    // Lists root and then the queue until it is drained, a write fails or
    // the walk is stopped; from table, where root is its drive's root.
    void WalkTree(const char* root, std::shared_ptr<const TableDrive> table = nullptr);

    size_t FoldersWaiting() const { return Folders.Waiting(); }

    // Gives no line to the files of folder (as the walk names it) whose
    // names leftOut accepts: a build's own file and other live builds'.
    void LeaveOut(const std::string& folder, std::function<bool(const std::string&)> leftOut) {
        LeftOutFolder = folder;
        LeftOut = std::move(leftOut);
    }

    // For tests: called at each folder's turn, before it is taken, and after
    // each entry's progress is published.
    std::function<void()> BeforeFolder;
    std::function<void()> AfterEntry;

private:
    struct IdentityHash {
        size_t operator()(const FolderIdentity& id) const {
            return std::hash<uint64_t>()(id.File * 0x9E3779B97F4A7C15ull ^ id.Volume);
        }
    };

    // Writes out one listed folder's entries; false when it was listed before.
    bool WriteOut(const QueuedFolder& folder, const FolderListing& listing);
    // The folder an entry of folder's listing names, as the queue keeps it.
    static QueuedFolder SubfolderOf(const QueuedFolder& folder, const FolderListing& listing,
                                    const ListedEntry& entry);
    bool Stopped() const { return Stop != nullptr && Stop->load(std::memory_order_relaxed); }

    IndexWriter& Stream;
    const std::atomic<bool>* Stop;
    // What the progress record shows: entries written, folders taken from the
    // queue (the one being listed included), and folders queued.
    int32_t Entries = 0;
    int32_t ReadPos = 0;
    int32_t QueueLength = 0;
    FolderQueue Folders;
    std::thread ReadAheadThread;
    std::unordered_set<FolderIdentity, IdentityHash> Listed;
    std::unique_ptr<FolderListing> Listing;
    std::vector<QueuedFolder> Found;
    std::string FolderPart;
    std::string LeftOutFolder;
    std::function<bool(const std::string&)> LeftOut;
};
