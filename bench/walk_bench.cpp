// The real index build over one folder, timed beside find on the same warm tree.
//
//   walk_bench DIR OUT [--no-flush]
//
// Writes the index of DIR to OUT, and find's listing to OUT.find; reports the
// time the new index takes to reach the disk before it is put in place.
// --no-flush leaves the data to the system, as builds did before they flushed.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "indexer/build_job.h"
#include "indexer/index_progress.h"
#include "platform/private_file.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs find DIR -printf '%s %p\n' > out; returns its time, or a negative value.
double TimeFind(const char* folder, const std::string& out) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        if (!std::freopen(out.c_str(), "w", stdout)) _exit(127);
        execlp("find", "find", folder, "-printf", "%s %p\n", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    double seconds = Seconds(start);
    // find reports unreadable folders with status 1 and still lists the rest.
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? seconds : -1;
}

long CountLines(const std::string& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return -1;
    long lines = 0;
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        for (size_t i = 0; i < got; ++i) lines += buffer[i] == '\n';
    }
    std::fclose(in);
    return lines;
}

// Time spent flushing in the current build.
double FlushSeconds = 0;
bool FlushOn = true;

bool TimedFlush(intptr_t handle) {
    if (!FlushOn) return true;
    const auto start = std::chrono::steady_clock::now();
    const bool flushed = PlatformPlacingSteps().FlushData(handle);
    FlushSeconds += Seconds(start);
    return flushed;
}

bool TimedFolderFlush(const std::string& folder) {
    if (!FlushOn) return true;
    const auto start = std::chrono::steady_clock::now();
    const bool flushed = PlatformPlacingSteps().FlushFolder(folder);
    FlushSeconds += Seconds(start);
    return flushed;
}

double TimeBuild(const char* folder, const char* out) {
    FlushSeconds = 0;
    IndexBuilds().Claim();
    auto start = std::chrono::steady_clock::now();
    std::thread worker([&] { BuildFolderIndex(folder, out); });
    worker.join();
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "--no-flush")) {
        std::fprintf(stderr, "usage: %s DIR OUT [--no-flush]\n", argv[0]);
        return 2;
    }
    FlushOn = argc == 3;
    static const PlacingSteps timed = {TimedFlush, PlatformPlacingSteps().Rename, TimedFolderFlush};
    SetPlacingSteps(&timed);
    const char* folder = argv[1];
    const char* out = argv[2];
    const std::string findOut = std::string(out) + ".find";

    // One pass of each to warm the cache, then the best of three.
    TimeFind(folder, findOut);
    double build = 1e30, find = 1e30, flush = 0;
    for (int round = 0; round < 3; ++round) {
        const double seconds = TimeBuild(folder, out);
        if (seconds < build) {
            build = seconds;
            flush = FlushSeconds;
        }
        if (IndexProgress.Failure != kBuildOk) {
            std::fprintf(stderr, "the build failed (%d)\n", int{IndexProgress.Failure});
            return 1;
        }
        double f = TimeFind(folder, findOut);
        if (f < 0) {
            std::fprintf(stderr, "find failed\n");
            return 1;
        }
        find = std::min(find, f);
    }
    const long entries = IndexProgress.EntryCount;
    const long findEntries = CountLines(findOut) - 1;  // find lists the folder itself too
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    const double rate = entries / build;
    const double findRate = findEntries / find;
    std::printf("entries:        %ld (find: %ld)\n", entries, findEntries);
    std::printf("build:          %.3f s, %.0f entries/s\n", build, rate);
    std::printf("find -printf:   %.3f s, %.0f entries/s\n", find, findRate);
    std::printf("ratio to find:  %.2f\n", rate / findRate);
    std::printf("flush:          %.3f s of the build%s\n", flush, FlushOn ? "" : " (off)");
    std::printf("peak memory:    %ld KB\n", usage.ru_maxrss);
    std::printf("case=walk entries=%ld entries_per_s=%.0f x_find=%.2f flush_s=%.3f peak_kb=%ld\n",
                entries, rate, rate / findRate, flush, usage.ru_maxrss);
    return 0;
}
