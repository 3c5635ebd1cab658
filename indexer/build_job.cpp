#include "indexer/build_job.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "index/index_in_progress.h"
#include "index/index_writer.h"
#include "indexer/file_table.h"
#include "indexer/index_progress.h"
#include "indexer/table_listing.h"
#include "indexer/table_memory.h"
#include "indexer/walk.h"
#include "platform/listing.h"
#include "platform/memory_room.h"
#include "platform/private_file.h"
#include "platform/volume.h"

namespace {

std::atomic<uint32_t> TemporaryCount{0};

// The index's folder ("" for the current one) and its own name.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t cut = path.find_last_of("/\\");
    folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
    name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (cut == 0) folder = path.substr(0, 1);  // the root folder
}

// A file of this build's own beside the index; a name taken by anything,
// a folder included, is passed over.
bool CreateTemporary(IndexWriter& stream, const std::string& indexPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = indexPath + "." + std::to_string(CurrentProcessNumber()) + "-" +
                                 std::to_string(++TemporaryCount) + ".tmp";
        if (stream.Open(path.c_str())) return true;
    }
    return false;
}

// The file table of the volume whose root is root, read whole and checked;
// none where the owner walks every drive, the listing is not the platform's,
// root is no volume's root, the volume cannot be read, anything in it does
// not add up, or a stop is asked.
std::shared_ptr<const TableDrive> ReadTable(IndexBuildOwner& owner, const std::string& root) {
    // The table stands in for the platform's own listing only, never for a test's.
    if (!owner.Tables() || &CurrentListingService() != &PlatformListingService()) return nullptr;
    const std::string device = VolumeDeviceOf(root);
    if (device.empty()) return nullptr;
    std::unique_ptr<VolumeReader> volume = OpenVolume(device);
    if (!volume) return nullptr;
    const VolumeRead read = [&owner, &volume](uint64_t offset, void* out, size_t length) {
        owner.Step(TableStep::Reading);
        return volume->Read(offset, out, length);
    };
    try {
        auto drive = std::make_shared<TableDrive>();
        drive->Table.SetMemoryCap(TableMemoryCap(ProcessMemoryRoom()));
        if (!drive->Table.Read(read, owner.StopSignal()) || !TableNamesListable(drive->Table))
            return nullptr;
        owner.CountTableDrive();
        return drive;
    } catch (const std::bad_alloc&) {
        return nullptr;  // too big to hold: walked
    }
}

// Lists the tree at root into walker: from the drive's file table where
// there is one, else through the system.
void WalkDrive(IndexBuildOwner& owner, FolderWalk& walker, const char* root) {
    std::shared_ptr<const TableDrive> table = ReadTable(owner, root);
    if (owner.StopRequested()) return;
    if (table) {
        walker.BeforeFolder = [&owner] { owner.Step(TableStep::Walking); };
    } else {
        walker.BeforeFolder = nullptr;
    }
    walker.WalkTree(root, std::move(table));
}

template <typename Walk>
IndexBuildFailure WriteIndex(const IndexBuildOwner& owner, const std::string& indexPath,
                             Walk walk) {
    std::string folder, name;
    SplitPath(indexPath, folder, name);
    RemoveStaleFiles(folder,
                     [&name](const std::string& file) { return IsTemporaryIndexName(file, name); });
    // On the heap: a stream that outlives the worker when the process ends.
    auto stream = std::make_unique<IndexWriter>(owner.FlushInterval());
    if (!CreateTemporary(*stream, indexPath)) return kBuildCannotCreate;
    if (!IndexPresent(indexPath.c_str())) SetIndexInProgress(indexPath, stream->Path());
    {
        FolderWalk walker(*stream,
                          owner.ReadAhead() ? FolderWalk::kReadAhead : FolderWalk::kNoReadAhead,
                          owner.StopSignal());
        std::string fullFolder;
        if (FullFolderPath(folder, fullFolder)) {
            walker.LeaveOut(fullFolder, [&name](const std::string& file) {
                return IsTemporaryIndexName(file, name);
            });
        }
        walk(walker, *stream);
    }
    if (owner.StopRequested()) return kBuildStopped;
    if (!stream->Finish()) return kBuildWriteFailed;
    owner.Step(BuildStep::BeforeReplace);
    if (!stream->PutInPlace(indexPath)) return kBuildReplaceFailed;
    stream->Close();
    owner.Step(BuildStep::AfterReplace);
    return kBuildOk;
}

// Writes a new index through walk and puts it in the place of indexPath,
// then raises Done and gives the claim back. Nothing thrown leaves the worker.
template <typename Walk>
uint32_t RunBuild(const char* indexPath, Walk walk) {
    IndexBuildOwner& owner = IndexBuilds();
    IndexBuildFailure failure;
    try {
        failure = WriteIndex(owner, indexPath, walk);
    } catch (const std::bad_alloc&) {
        failure = kBuildOutOfMemory;
    } catch (...) {
        failure = kBuildFailed;
    }
    ClearIndexInProgress();
    IndexProgress.IndexKept = failure != kBuildOk && IndexPresent(indexPath) ? 1 : 0;
    IndexProgress.Failure = failure;
    IndexProgress.Done = 1;
    owner.Release();
    return 0;
}

}  // namespace

IndexBuildOwner& IndexBuilds() {
    static IndexBuildOwner* owner = new IndexBuildOwner;
    return *owner;
}

bool IndexBuildOwner::Claim() {
    bool expected = false;
    if (!Claimed.compare_exchange_strong(expected, true)) return false;
    StopRequest = false;
    TableDriveCount = 0;
    ResetIndexProgress();
    return true;
}

void IndexBuildOwner::Release() {
    Claimed = false;
}

bool IndexBuildOwner::Stop(std::chrono::milliseconds timeout) {
    if (!Running()) return true;
    StopRequest = true;
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (Running() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !Running();
}

bool IsTemporaryIndexName(const std::string& name, const std::string& indexName) {
    if (name == indexName + ".tmp") return true;
    // indexName "." digits "-" digits ".tmp"
    const std::string suffix = ".tmp";
    if (name.size() <= indexName.size() + 1 + suffix.size() ||
        name.compare(0, indexName.size(), indexName) != 0 || name[indexName.size()] != '.' ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const std::string middle =
        name.substr(indexName.size() + 1, name.size() - indexName.size() - 1 - suffix.size());
    const size_t dash = middle.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == middle.size()) return false;
    for (size_t i = 0; i < middle.size(); ++i) {
        if (i != dash && (middle[i] < '0' || middle[i] > '9')) return false;
    }
    return true;
}

uint32_t BuildIndex(void*) {
    return BuildIndexInto(kIndexFileName);
}

uint32_t BuildIndexInto(const char* indexPath) {
    const ListingService& drives = CurrentListingService();
    if (drives.SingleRootDrive) {
        return RunBuild(indexPath, [](FolderWalk& walker, IndexWriter&) {
            WalkDrive(IndexBuilds(), walker, "");
        });
    }
    const uint32_t mask = drives.LogicalDrives();
    return RunBuild(indexPath, [&drives, mask](FolderWalk& walker, IndexWriter& stream) {
        for (char letter = 'c'; letter <= 'z' && !stream.Failed() && !IndexBuilds().StopRequested();
             ++letter) {
            if (!(mask & (1u << (letter - 'a')))) continue;
            const char drive[3] = {letter, ':', '\0'};
            const int type = drives.DriveType(drive);
            if (type == kDriveCdrom || type == kDriveRemote) continue;
            WalkDrive(IndexBuilds(), walker, drive);
        }
    });
}

uint32_t BuildFolderIndex(const char* root, const char* indexPath) {
    return RunBuild(indexPath, [root](FolderWalk& walker, IndexWriter&) {
        WalkDrive(IndexBuilds(), walker, root);
    });
}
