// The raw bytes of a volume, and which volume holds a build root at its own
// root: what a build reads a drive's file table from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class VolumeReader {
public:
    virtual ~VolumeReader() = default;
    // Reads length bytes at offset into out; false on any error. Offsets and
    // lengths are multiples of 4096 (raw Windows volumes take only whole sectors).
    virtual bool Read(uint64_t offset, void* out, size_t length) = 0;
};

// The device whose file system root is root (a path as the index records
// it): on Windows "\\.\X:" for a fixed drive "x:"; elsewhere the device or
// image file of an NTFS file system mounted exactly at root. Empty otherwise.
std::string VolumeDeviceOf(const std::string& root);

// Opens device for reading; nullptr when it cannot be opened.
std::unique_ptr<VolumeReader> OpenVolume(const std::string& device);
