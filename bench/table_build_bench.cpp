// The real build of one NTFS volume's root, from its file table or walked,
// start to Done, in a process of its own so that its peak memory is its own.
//
//   table_build_bench ROOT table|walk [ROUNDS]
//
// ROOT is the mount point of the volume (Linux, ntfs-3g) or its drive ("e:",
// under Wine with the device shown as e::). Prints the best of ROUNDS and a
// "case=... key=value" line; bench/ntfs-build and bench/ntfs-drive run it
// both ways and compare.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "bench/peak_memory.h"
#include "indexer/build_job.h"
#include "indexer/index_progress.h"

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[2], "table") != 0 && std::strcmp(argv[2], "walk") != 0)) {
        std::fprintf(stderr, "usage: table_build_bench ROOT table|walk [ROUNDS]\n");
        return 2;
    }
    const std::string root = argv[1];
    const bool tables = std::strcmp(argv[2], "table") == 0;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    const std::string index = "table_build_bench_index.txt";
    IndexBuildOwner& owner = IndexBuilds();
    owner.SetTables(tables);
    double best = 1e30;
    long entries = 0;
    for (int round = 0; round < rounds; ++round) {
        if (!owner.Claim()) return 1;
        const auto start = std::chrono::steady_clock::now();
        std::thread worker([&] { BuildFolderIndex(root.c_str(), index.c_str()); });
        worker.join();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        entries = IndexProgress.EntryCount;
        if (IndexProgress.Failure != kBuildOk) {
            std::fprintf(stderr, "the build failed (%d)\n", int{IndexProgress.Failure});
            return 1;
        }
        if (tables && owner.TableDrives() != 1) {
            std::fprintf(stderr, "%s was walked: its file table could not be read\n", root.c_str());
            return 1;
        }
    }
    std::remove(index.c_str());
    const double peakMb = PeakMemoryBytes() / 1048576.0;
    std::printf("%-5s %ld entries, %.3f s, %.0f entries/s, peak %.1f MB\n", argv[2], entries, best,
                entries / best, peakMb);
    std::printf("case=table_build mode=%s entries=%ld seconds=%.3f per_s=%.0f peak_mb=%.1f\n",
                argv[2], entries, best, entries / best, peakMb);
    return 0;
}
