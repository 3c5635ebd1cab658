#include "indexer/index_progress.h"

#include <thread>
#include <type_traits>

IndexProgressRecord IndexProgress;

static_assert(std::is_trivially_destructible_v<IndexProgressRecord>,
              "the record outlives every worker");

namespace {

char* PutNumber(char* at, int32_t value) {
    char digits[12];
    size_t count = 0;
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : value;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *at++ = '-';
    while (count > 0) *at++ = digits[--count];
    return at;
}

}  // namespace

size_t FormatStatusText(int32_t entries, int32_t readPos, int32_t queueLength, const char* path,
                        size_t pathLength, char* out) {
    char* at = out;
    *at++ = '[';
    at = PutNumber(at, entries);
    *at++ = ':';
    *at++ = ' ';
    at = PutNumber(at, readPos);
    *at++ = '/';
    at = PutNumber(at, queueLength);
    *at++ = ']';
    *at++ = ' ';
    size_t length = static_cast<size_t>(at - out);
    const size_t room = kStatusLineSize - 1 - length;
    if (pathLength > room) pathLength = room;
    for (size_t i = 0; i < pathLength; ++i) out[length + i] = path[i];
    length += pathLength;
    out[length] = '\0';
    return length;
}

void StatusText::Begin() {
    Sequence.store(Sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
}

void StatusText::End() {
    Sequence.store(Sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void StatusText::Publish(int32_t entries, int32_t readPos, int32_t queueLength) {
    Begin();
    Entries.store(entries, std::memory_order_relaxed);
    ReadPos.store(readPos, std::memory_order_relaxed);
    QueueLength.store(queueLength, std::memory_order_relaxed);
    Published.store(true, std::memory_order_relaxed);
    End();
}

void StatusText::Publish(int32_t entries, int32_t readPos, int32_t queueLength, const char* path,
                         size_t length) {
    // The numbers take at least nine bytes of the text.
    if (length > kStatusLineSize - 1) length = kStatusLineSize - 1;
    Begin();
    Entries.store(entries, std::memory_order_relaxed);
    ReadPos.store(readPos, std::memory_order_relaxed);
    QueueLength.store(queueLength, std::memory_order_relaxed);
    for (size_t i = 0; i < length; ++i) Path[i].store(path[i], std::memory_order_relaxed);
    PathLength.store(static_cast<uint32_t>(length), std::memory_order_relaxed);
    Published.store(true, std::memory_order_relaxed);
    End();
}

void StatusText::Clear() {
    Begin();
    Published.store(false, std::memory_order_relaxed);
    PathLength.store(0, std::memory_order_relaxed);
    End();
}

size_t StatusText::CopyTo(char* out, size_t outSize, size_t maxChars) const {
    if (outSize == 0) return 0;
    char text[kStatusLineSize];
    size_t length = 0;
    for (;;) {
        const uint32_t before = Sequence.load(std::memory_order_acquire);
        if (before & 1) {
            std::this_thread::yield();
            continue;
        }
        const bool published = Published.load(std::memory_order_relaxed);
        const int32_t entries = Entries.load(std::memory_order_relaxed);
        const int32_t readPos = ReadPos.load(std::memory_order_relaxed);
        const int32_t queueLength = QueueLength.load(std::memory_order_relaxed);
        size_t pathLength = PathLength.load(std::memory_order_relaxed);
        if (pathLength > kStatusLineSize - 1) pathLength = kStatusLineSize - 1;
        char path[kStatusLineSize];
        for (size_t i = 0; i < pathLength; ++i) path[i] = Path[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (Sequence.load(std::memory_order_relaxed) != before) continue;
        length =
            published ? FormatStatusText(entries, readPos, queueLength, path, pathLength, text) : 0;
        break;
    }
    if (maxChars > outSize - 1) maxChars = outSize - 1;
    if (length > maxChars) length = maxChars;
    for (size_t i = 0; i < length; ++i) out[i] = text[i];
    out[length] = '\0';
    return length;
}

void ResetIndexProgress() {
    IndexProgress.Done = 0;
    IndexProgress.EntryCount = 0;
    IndexProgress.ReadPos = 0;
    IndexProgress.QueueLength = 0;
    IndexProgress.Percent = 0;
    IndexProgress.StatusLine.Clear();
    IndexProgress.Failure = kBuildOk;
    IndexProgress.IndexKept = 0;
}
