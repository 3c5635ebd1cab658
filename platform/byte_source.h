// A file read once, from its start to its end, as the platform reads files.
//
// How it works: the index reader opens the file with OpenForReading on the
// thread that searches and pulls its bytes with Read into a buffer of its
// own; the source holds the open file and nothing else, and closes it when
// destroyed. The file is shared while it is read, so a build may move it
// aside, remove it, or write a new one over it meanwhile: the bytes the
// reading meets past the file's new end are its end, never a fault.
#pragma once

#include <cstddef>
#include <memory>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes into buffer and returns how many came; 0 at the
    // end of the file or at a read error, either of which ends the reading.
    virtual size_t Read(char* buffer, size_t size) = 0;
};

// fileName opened for reading from its start; nullptr when it cannot be.
std::unique_ptr<ByteSource> OpenForReading(const char* fileName);
