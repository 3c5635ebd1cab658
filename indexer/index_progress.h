// The record an index build shares with the window that watches it.
//
// How it works: taking the build's claim resets the record
// (IndexBuildOwner::Claim), before the worker starts; from then on only the
// build writes it (the walk the
// counters and the status after every entry, the build job Done and the
// outcome), and the window's timer reads Percent, Done, the outcome and the
// status text. Counters are atomic 32-bit values. The status text is kept as
// the numbers and the path of the latest entry and formatted only when it is
// read; its parts are stored under a sequence count, so a reader that meets a
// change reads again and never sees half old, half new. Everything here is
// trivially destructible: a worker may still write while the process ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

inline constexpr size_t kStatusLineSize = 256;

class StatusText {
public:
    // After an entry: its numbers, and the path when it changed.
    void Publish(int32_t entries, int32_t readPos, int32_t queueLength);
    void Publish(int32_t entries, int32_t readPos, int32_t queueLength, const char* path,
                 size_t length);
    // "[entries: readPos/queueLength] path" of the latest entry, cut to fit in
    // kStatusLineSize bytes: at most maxChars characters and a terminator into
    // out (outSize bytes). Empty before the first entry. Returns the length.
    size_t CopyTo(char* out, size_t outSize, size_t maxChars = kStatusLineSize - 1) const;
    void Clear();

private:
    void Begin();
    void End();

    std::atomic<uint32_t> Sequence{0};   // odd while a change is under way
    std::atomic<bool> Published{false};  // an entry has been published since Clear
    std::atomic<int32_t> Entries{0};
    std::atomic<int32_t> ReadPos{0};
    std::atomic<int32_t> QueueLength{0};
    std::atomic<uint32_t> PathLength{0};
    std::atomic<char> Path[kStatusLineSize] = {};
};

// "[entries: readPos/queueLength] path" into out (kStatusLineSize bytes), cut
// to fit; returns its length.
size_t FormatStatusText(int32_t entries, int32_t readPos, int32_t queueLength, const char* path,
                        size_t pathLength, char* out);

// How a build ended; read once Done is 1.
enum IndexBuildFailure : int32_t {
    kBuildOk = 0,
    kBuildCannotCreate = 1,   // no new index file could be created
    kBuildWriteFailed = 2,    // a write failed (a full disk)
    kBuildReplaceFailed = 3,  // the finished file could not take the index's place
    kBuildOutOfMemory = 4,    // memory ran out
    kBuildFailed = 5,         // anything else went wrong
    kBuildStopped = 6,        // the process ended it before it was done
};

struct IndexProgressRecord {
    std::atomic<int32_t> Done{0};
    std::atomic<int32_t> EntryCount{0};
    std::atomic<int32_t> ReadPos{0};
    std::atomic<int32_t> QueueLength{0};
    std::atomic<int32_t> Percent{0};
    StatusText StatusLine;
    std::atomic<int32_t> Failure{kBuildOk};
    // After a failure: whether an index is still there (the earlier one).
    std::atomic<int32_t> IndexKept{0};
};

extern IndexProgressRecord IndexProgress;

// Back to the state before a build: counters 0, empty status text. Only while
// no build runs: the build's claim calls it, and tests of the walk alone.
void ResetIndexProgress();
