// The real build of one drive, beside a bare breadth-first walk of the same
// drive with the wide find-file calls, on one thread: the listing's own
// speed. Windows (or Wine) only.
//
//   drive_walk_bench DRIVE [ROUNDS]   e.g. drive_walk_bench d: 3
//
// Prints entries per second of each, best of ROUNDS, taken in turn.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

#include "indexer/build_job.h"
#include "indexer/index_progress.h"
#include "platform/listing.h"

namespace {

char Drive = 'd';

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Every entry, breadth-first, links not followed; nothing written.
long BareWalk(const std::wstring& root) {
    long entries = 0;
    std::deque<std::wstring> folders = {root};
    WIN32_FIND_DATAW found;
    while (!folders.empty()) {
        const std::wstring folder = std::move(folders.front());
        folders.pop_front();
        HANDLE listing =
            FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (listing == INVALID_HANDLE_VALUE) continue;
        do {
            const wchar_t* name = found.cFileName;
            if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) continue;
            ++entries;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                folders.push_back(folder + L"\\" + name);
            }
        } while (FindNextFileW(listing, &found));
        FindClose(listing);
    }
    return entries;
}

uint32_t OnlyTheDrive() {
    return 1u << (Drive - 'a');
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] < 'c' || argv[1][0] > 'z') {
        std::fprintf(stderr, "usage: drive_walk_bench DRIVE [ROUNDS]\n");
        return 2;
    }
    Drive = argv[1][0];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    ListingService drives = PlatformListingService();
    drives.LogicalDrives = OnlyTheDrive;
    SetListingService(&drives);
    const std::wstring root = std::wstring(L"\\\\?\\") + static_cast<wchar_t>(Drive) + L":";
    char index[MAX_PATH];
    GetTempPathA(sizeof index, index);
    std::strcat(index, "drive_walk_bench_index.txt");

    double bare = 1e30, build = 1e30;
    long bareEntries = 0, buildEntries = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        bareEntries = BareWalk(root);
        bare = std::min(bare, Seconds(start));

        IndexBuilds().Claim();
        start = std::chrono::steady_clock::now();
        std::thread worker([&] { BuildIndexInto(index); });
        worker.join();
        build = std::min(build, Seconds(start));
        buildEntries = IndexProgress.EntryCount;
        if (IndexProgress.Failure != kBuildOk) {
            std::fprintf(stderr, "the build failed (%d)\n", int{IndexProgress.Failure});
            return 1;
        }
    }
    DeleteFileA(index);
    std::printf("bare wide walk: %ld entries, %.3f s, %.0f entries/s\n", bareEntries, bare,
                bareEntries / bare);
    std::printf("build:          %ld entries, %.3f s, %.0f entries/s\n", buildEntries, build,
                buildEntries / build);
    std::printf("build / bare:   %.2f\n", (buildEntries / build) / (bareEntries / bare));
    std::printf("case=drive_walk entries=%ld build_per_s=%.0f bare_per_s=%.0f x_bare=%.2f\n",
                buildEntries, buildEntries / build, bareEntries / bare,
                (buildEntries / build) / (bareEntries / bare));
    return 0;
}
