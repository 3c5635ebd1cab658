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
//
// Every folder takes a millisecond more to list, so that a build of a few
// thousand folders is still running when the process ends. Prints "midway"
// when the build was still running then; exits 0 unless something failed.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "index/build_job.h"
#include "index/index_progress.h"
#include "platform/listing.h"

namespace {

ZadeListing* SlowFirst(const char* pattern, ZadeFindData* data) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return PlatformListingService().FirstFile(pattern, data);
}

int Usage() {
    std::fprintf(stderr, "usage: build_probe build TREE INDEX | quit|drop TREE INDEX ENTRIES\n");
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

    if (!ClaimIndexBuild()) return 1;
    ResetIndexProgress();
    if (mode == "build") {
        BuildFolderIndex(tree.c_str(), index.c_str());
        std::printf("failure %d entries %d\n", int{IndexProgress.Failure},
                    int{IndexProgress.EntryCount});
        return IndexProgress.Failure == kBuildOk ? 0 : 1;
    }
    if ((mode != "quit" && mode != "drop") || argc != 5) return Usage();
    const int entries = std::atoi(argv[4]);
    // Started as the progress window starts it: never joined.
    std::thread([tree, index] { BuildFolderIndex(tree.c_str(), index.c_str()); }).detach();
    while (IndexProgress.EntryCount < entries && IndexProgress.Done == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (IndexProgress.Done == 0) std::printf("midway\n");
    std::fflush(stdout);
    if (mode == "quit" && !StopIndexBuild(kBuildStopWait)) {
        std::printf("the build did not stop\n");
        return 1;
    }
    return 0;  // static storage goes while a dropped build may still run
}
