// A process that builds an index the way the program does, for the tests of
// what happens when a process ends during a build, and when two processes
// build in one folder:
//
//   build_probe build TREE INDEX          builds TREE into INDEX, then ends
//   build_probe quit TREE INDEX ENTRIES   starts the build on a worker as the
//       progress window does, and once ENTRIES entries are met ends the
//       process as the application does (asking the build to stop first)
//   build_probe drop TREE INDEX ENTRIES   the same, but ends the process at
//       once, the worker still writing
//   build_probe hold TREE INDEX ENTRIES   builds until ENTRIES entries are
//       met and its lines are in its file, then waits there to be killed
//
// Every folder takes a millisecond more to list. Past ENTRIES entries no
// further listing starts until the process lets it: the build is still
// running when the process ends, however fast or busy the machine. Prints
// "midway" when the build was still running then; exits 0 unless something
// failed.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "index/index_writer.h"
#include "indexer/build_job.h"
#include "indexer/index_progress.h"
#include "platform/listing.h"

namespace {

int HoldAt = -1;  // entries past which listings wait; -1 never
std::atomic<bool> Released{false};

ZadeListing* SlowFirst(const char* pattern, ZadeFindData* data) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (HoldAt >= 0 && IndexProgress.EntryCount >= HoldAt && !Released &&
           !IndexBuilds().StopRequested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return PlatformListingService().FirstFile(pattern, data);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: build_probe build TREE INDEX | quit|drop|hold TREE INDEX ENTRIES\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    const std::string mode = argv[1];
    const std::string tree = argv[2], index = argv[3];
    // The platform's own services, each listing started a little later.
    static ListingService slow = PlatformListingService();
    slow.FirstFile = SlowFirst;
    SetListingService(&slow);

    if (!IndexBuilds().Claim()) return 1;
    if (mode == "build") {
        BuildFolderIndex(tree.c_str(), index.c_str());
        std::printf("failure %d entries %d\n", int{IndexProgress.Failure},
                    int{IndexProgress.EntryCount});
        return IndexProgress.Failure == kBuildOk ? 0 : 1;
    }
    if ((mode != "quit" && mode != "drop" && mode != "hold") || argc != 5) return Usage();
    HoldAt = std::atoi(argv[4]);
    // Every folder's lines reach the file before the next folder is listed.
    if (mode == "hold") IndexBuilds().SetFlushInterval(std::chrono::milliseconds(0));
    // Started as the progress window starts it: never joined.
    std::thread([tree, index] { BuildFolderIndex(tree.c_str(), index.c_str()); }).detach();
    while (IndexProgress.EntryCount < HoldAt && IndexProgress.Done == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (IndexProgress.Done == 0) std::printf("midway\n");
    std::fflush(stdout);
    if (mode == "hold") {
        if (IndexProgress.Done != 0) return 1;  // nothing to hold: the build ended
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // What is tested is how a stopped build ends, not how soon: a busy
    // machine may take longer than the program waits at its end.
    if (mode == "quit" && !IndexBuilds().Stop(std::chrono::minutes(2))) {
        std::printf("the build did not stop\n");
        return 1;
    }
    Released = true;  // a dropped build writes on as the process ends
    return 0;         // static storage goes while a dropped build may still run
}
