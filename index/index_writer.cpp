#include "index/index_writer.h"

#include <cstring>

namespace {

constexpr size_t kBufferSize = 256 * 1024;

}  // namespace

IndexWriter::IndexWriter(std::chrono::milliseconds flushInterval)
    : Buffer(new char[kBufferSize]), BufferSize(kBufferSize), FlushInterval(flushInterval) {}

IndexWriter::~IndexWriter() {
    Discard();
}

bool IndexWriter::Open(const char* path) {
    Discard();
    Used = 0;
    Failure = false;
    LastFlush = std::chrono::steady_clock::now();
    return File.Create(path);
}

bool IndexWriter::Flush() {
    if (Used > 0 && !Failure && !File.Write(Buffer.get(), Used)) Failure = true;
    Used = 0;
    LastFlush = std::chrono::steady_clock::now();
    return !Failure;
}

char* IndexWriter::Reserve(size_t count) {
    if (Failure || !File.IsOpen()) {
        Failure = true;
        return nullptr;
    }
    if (Used + count > BufferSize && !Flush()) return nullptr;
    if (count > BufferSize) {  // a line longer than the buffer: the buffer grows
        Buffer.reset(new char[count]);
        BufferSize = count;
    }
    return Buffer.get() + Used;
}

void IndexWriter::Write(const char* bytes, size_t count) {
    if (char* room = Reserve(count)) {
        std::memcpy(room, bytes, count);
        Commit(count);
    }
}

void IndexWriter::FlushIfDue() {
    if (Used == 0 || Failure) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - LastFlush >= FlushInterval) Flush();
}

bool IndexWriter::Finish() {
    if (!File.IsOpen()) return false;
    Flush();
    return !Failure;
}

bool IndexWriter::PutInPlace(const std::string& target) {
    return !Failure && Used == 0 && File.PutInPlace(target);
}

bool IndexWriter::Close() {
    const bool written = Finish();
    File.CloseKeeping();
    return written;
}

void IndexWriter::Discard() {
    File.Discard();
    Used = 0;
}
