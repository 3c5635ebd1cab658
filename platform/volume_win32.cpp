/*
 * Maps a lowercase fixed drive "x:" to its volume device "\\.\X:" and reads that volume through a
 * WindowsVolume, which owns the handle and closes it when destroyed. The handle is opened without
 * FILE_FLAG_OVERLAPPED, so each ReadFile is synchronous and takes its offset from the OVERLAPPED
 * structure.
 */
#include <windows.h>

#include <string>

#include "platform/listing.h"
#include "platform/volume.h"

namespace {

class WindowsVolume : public VolumeReader {
public:
    explicit WindowsVolume(HANDLE volume) : Volume(volume) {}
    ~WindowsVolume() override { CloseHandle(Volume); }

    bool Read(uint64_t offset, void* out, size_t length) override {
        auto* at = static_cast<char*>(out);
        while (length > 0) {
            // One call reads at most 64 MiB: large reads of a raw volume may be refused.
            const DWORD part = static_cast<DWORD>(length < (64u << 20) ? length : (64u << 20));
            OVERLAPPED where{};
            where.Offset = static_cast<DWORD>(offset);
            where.OffsetHigh = static_cast<DWORD>(offset >> 32);
            DWORD got = 0;
            // A short read fails the whole request instead of being continued.
            if (!ReadFile(Volume, at, part, &got, &where) || got != part) return false;
            at += part;
            offset += part;
            length -= part;
        }
        return true;
    }

private:
    HANDLE Volume;
};

}  // namespace

std::string VolumeDeviceOf(const std::string& root) {
    // Only "a:" to "z:" in lowercase pass, so "C:" and "c:\" give an empty result.
    if (root.size() != 2 || root[1] != ':' || root[0] < 'a' || root[0] > 'z') return std::string();
    if (CurrentListingService().DriveType(root.c_str()) != kDriveFixed) return std::string();
    // Example: "c:" becomes "\\.\C:".
    return std::string("\\\\.\\") + static_cast<char>(root[0] - 'a' + 'A') + ':';
}

std::unique_ptr<VolumeReader> OpenVolume(const std::string& device) {
    const std::wstring wide(device.begin(), device.end());  // "\\.\X:" is ASCII
    HANDLE volume = CreateFileW(wide.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (volume == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<WindowsVolume>(volume);
}
