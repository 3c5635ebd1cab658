/*
 * Finds the device of an NTFS file system mounted exactly at a build root by resolving the root
 * and scanning /proc/self/mountinfo. It then reads raw bytes from that device through a
 * FileVolume, which owns the descriptor and closes it when destroyed.
 */
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/mount_table.h"
#include "platform/volume.h"

namespace {

class FileVolume : public VolumeReader {
public:
    explicit FileVolume(int fd) : Fd(fd) {}
    ~FileVolume() override { close(Fd); }

    bool Read(uint64_t offset, void* out, size_t length) override {
        auto* at = static_cast<char*>(out);
        while (length > 0) {
            // pread may return fewer bytes than asked, so the loop goes on from where it stopped.
            // EINTR is retried, while 0 (end of device) and other errors fail.
            const ssize_t got = pread(Fd, at, length, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            at += got;
            offset += static_cast<uint64_t>(got);
            length -= static_cast<size_t>(got);
        }
        return true;
    }

private:
    int Fd;
};

}  // namespace

std::string VolumeDeviceOf(const std::string& root) {
    char full[PATH_MAX];
    // realpath resolves links and "..", so the root can equal a mount point string exactly.
    if (root.empty() || realpath(root.c_str(), full) == nullptr) return std::string();
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line, device;
    MountEntry entry;
    // The last mount at a place is the one seen there.
    while (std::getline(mounts, line)) {
        // A later mount at the same point overrides an earlier one, so a non-NTFS mount over an
        // NTFS one empties the result.
        if (ParseMountInfoLine(line, entry) && entry.MountPoint == full)
            device = IsNtfsMount(entry) ? entry.Source : std::string();
    }
    return device;
}

std::unique_ptr<VolumeReader> OpenVolume(const std::string& device) {
    const int fd = open(device.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<FileVolume>(fd);
}
