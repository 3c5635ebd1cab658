// The stream the walk writes index lines to: buffered, written to a file of
// the build's own, and it remembers whether every write reached the file.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/private_file.h"

inline constexpr std::chrono::milliseconds kDefaultFlushInterval{100};

class IndexWriter {
public:
    // Lines wait in the buffer up to flushInterval before FlushIfDue writes them.
    explicit IndexWriter(std::chrono::milliseconds flushInterval = kDefaultFlushInterval);
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;
    ~IndexWriter();  // a file neither closed nor put in place is removed

    // Creates the file at path, which must not exist yet.
    bool Open(const char* path);
    // Room for count bytes, to be filled and then committed; nullptr after a
    // failed write (nothing more reaches the file then).
    char* Reserve(size_t count);
    void Commit(size_t count) { Used += count; }
    void Write(const char* bytes, size_t count);
    // Writes out what the buffer holds once it has held lines for a while,
    // so that a search during the build sees recent lines.
    void FlushIfDue();
    // A write has failed; the lines after it are not written.
    bool Failed() const { return Failure; }

    // Writes out the rest; true when every write succeeded.
    bool Finish();
    // Puts the file, once finished, in the place of target, in the same folder.
    bool PutInPlace(const std::string& target);
    // Finishes and closes, keeping the file; true when every write succeeded.
    bool Close();
    // Closes and removes the file unless it was put in place.
    void Discard();

    const std::string& Path() const { return File.Path(); }

private:
    bool Flush();

    PrivateFile File;
    std::unique_ptr<char[]> Buffer;
    size_t BufferSize;
    size_t Used = 0;
    std::chrono::milliseconds FlushInterval;
    bool Failure = false;
    std::chrono::steady_clock::time_point LastFlush;
};
