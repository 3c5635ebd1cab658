#include "indexer/walk.h"

#include <exception>
#include <system_error>

#include "index/index_line.h"
#include "indexer/file_table.h"
#include "indexer/index_progress.h"
#include "platform/listing.h"
#include "platform/path_form.h"

int32_t ProgressPercent(int32_t readPos, int32_t queueLength) {
    // Each step is rounded to double on its own, also where the FPU holds
    // more precision: 29 of 100 gives 28.
    volatile double divisor = queueLength == 0 ? 0.0001 : static_cast<double>(queueLength);
    volatile double quotient = static_cast<double>(readPos) / divisor;
    volatile double product = quotient * 100.0;
    return static_cast<int32_t>(product);
}

FolderWalk::FolderWalk(IndexWriter& stream, ReadAhead readAhead, const std::atomic<bool>* stop)
    : Stream(stream), Stop(stop), Listing(std::make_unique<FolderListing>()) {
    if (readAhead == kReadAhead) {
        try {
            ReadAheadThread = std::thread([this] { Folders.ListAhead(); });
        } catch (const std::system_error&) {
            // No second thread: every folder is listed at its turn.
        }
    }
}

FolderWalk::~FolderWalk() {
    Folders.Stop();
    if (ReadAheadThread.joinable()) ReadAheadThread.join();
}

int32_t FolderWalk::WalkFolder(const char* folder) {
    return WalkFolder(folder, nullptr);
}

int32_t FolderWalk::WalkFolder(const char* folder, std::shared_ptr<const TableDrive> table) {
    QueuedFolder current;
    if (folder != nullptr) {
        current.Recorded = folder;
        // A root outside ASCII is spelled one way in the index, another on disk.
        current.OnDisk = DiskPathOf(current.Recorded);
        if (current.OnDisk == current.Recorded) current.OnDisk.clear();
        if (table) current.Record = FileTable::kRoot;
        current.Table = std::move(table);
        ListQueuedFolder(current, *Listing);
    } else {
        if (BeforeFolder) BeforeFolder();
        // Taken before it is listed: ReadPos counts the folder being listed.
        if (Folders.Waiting() == 0) return 0;
        IndexProgress.ReadPos.store(++ReadPos, std::memory_order_relaxed);
        Folders.TakeNext(current, Listing);
    }
    if (Listing->Error) std::rethrow_exception(Listing->Error);
    if (Listing->Started && WriteOut(current, *Listing)) return 1;
    return Folders.Waiting() > 0 ? 1 : 0;
}

QueuedFolder FolderWalk::SubfolderOf(const QueuedFolder& folder, const FolderListing& listing,
                                     const ListedEntry& entry) {
    const char* name = listing.Name(entry);
    QueuedFolder sub;
    sub.Recorded.reserve(folder.Recorded.size() + 1 + entry.NameLength);
    sub.Recorded.assign(folder.Recorded).append(1, kPathSeparator).append(name, entry.NameLength);
    // Its disk path is kept only where it differs from what the index records.
    if (!folder.OnDisk.empty() || entry.DiskNameLength != 0) {
        sub.OnDisk.assign(folder.DiskPath()).append(1, kPathSeparator);
        if (entry.DiskNameLength != 0)
            sub.OnDisk.append(listing.Names, entry.DiskNameAt, entry.DiskNameLength);
        else
            sub.OnDisk.append(name, entry.NameLength);
    }
    if (entry.TableRecord != 0) {
        sub.Table = folder.Table;
        sub.Record = entry.TableRecord;
    }
    const size_t at = static_cast<size_t>(&entry - listing.Entries.data());
    for (const EntryIdentity& mount : listing.Mounts) {
        if (mount.Entry != at) continue;
        sub.Identified = true;
        sub.Identity = mount.Identity;
        break;
    }
    return sub;
}

bool FolderWalk::WriteOut(const QueuedFolder& folder, const FolderListing& listing) {
    // A mounted file system met again: its folders have their lines already.
    // The identity is the listing's own, or else the one its entry came with.
    const FolderIdentity* identity = listing.Identified  ? &listing.Identity
                                     : folder.Identified ? &folder.Identity
                                                         : nullptr;
    if (identity != nullptr && !Listed.insert(*identity).second) return false;

    EncodeFolderPart(folder.Recorded.data(), folder.Recorded.size(), FolderPart);
    int32_t entries = Entries;
    const int32_t readPos = ReadPos;
    int32_t queueLength = QueueLength;
    const bool leaveOut = LeftOut && SamePath(folder.Recorded, LeftOutFolder);
    for (const ListedEntry& entry : listing.Entries) {
        if (leaveOut && !entry.Walked &&
            LeftOut(std::string(listing.Name(entry), entry.NameLength))) {
            continue;
        }
        IndexProgress.EntryCount.store(++entries, std::memory_order_relaxed);
        if (entry.Walked) {
            Found.push_back(SubfolderOf(folder, listing, entry));
            IndexProgress.QueueLength.store(++queueLength, std::memory_order_relaxed);
        }
        if (char* room = Stream.Reserve(EntryLineLength(FolderPart.size(), entry.NameLength))) {
            Stream.Commit(FormatEntryLine(entry.Size, FolderPart, listing.Name(entry),
                                          entry.NameLength, room));
        }
        IndexProgress.Percent.store(ProgressPercent(readPos, queueLength),
                                    std::memory_order_relaxed);
        // The status shows the subfolder most recently queued; before the
        // first one, the listing pattern.
        if (entry.Walked) {
            const std::string& path = Found.back().Recorded;
            IndexProgress.StatusLine.Publish(entries, readPos, queueLength, path.data(),
                                             path.size());
        } else if (&entry == &listing.Entries.front()) {
            const std::string pattern = ListingPattern(folder.Recorded);
            IndexProgress.StatusLine.Publish(entries, readPos, queueLength, pattern.data(),
                                             pattern.size());
        } else {
            IndexProgress.StatusLine.Publish(entries, readPos, queueLength);
        }
        if (AfterEntry) AfterEntry();
        if (Stream.Failed()) break;  // nothing more can reach the file
    }
    Entries = entries;
    QueueLength = queueLength;
    Folders.Append(Found);
    Stream.FlushIfDue();
    return true;
}

void FolderWalk::WalkTree(const char* root, std::shared_ptr<const TableDrive> table) {
    WalkFolder(root, std::move(table));
    while (!Stream.Failed() && !Stopped() && WalkFolder(nullptr) != 0) {
    }
}
