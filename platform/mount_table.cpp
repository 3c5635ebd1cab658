#include "platform/mount_table.h"

#include <sstream>

namespace {

// Pseudo, network and optical file systems, after updatedb's PRUNEFS; tmpfs
// is walked like a RAM disk.
const char* const kPrunedTypes[] = {
    "9p",        "NFS",         "afs",         "autofs",         "binfmt_misc",
    "bpf",       "ceph",        "cgroup",      "cgroup2",        "cifs",
    "coda",      "configfs",    "curlftpfs",   "debugfs",        "devfs",
    "devpts",    "devtmpfs",    "ecryptfs",    "efivarfs",       "ftpfs",
    "fuse.ceph", "fuse.cryfs",  "fuse.encfs",  "fuse.glusterfs", "fuse.gvfsd-fuse",
    "fuse.mfs",  "fuse.rclone", "fuse.rozofs", "fuse.s3fs",      "fuse.sshfs",
    "fusectl",   "fusesmb",     "glusterfs",   "hugetlbfs",      "iso9660",
    "lustre",    "lustre_lite", "mfs",         "mqueue",         "ncpfs",
    "nfs",       "nfs4",        "nfsd",        "nsfs",           "ocfs2",
    "proc",      "pstore",      "rpc_pipefs",  "securityfs",     "selinuxfs",
    "shfs",      "smb3",        "smbfs",       "sysfs",          "tracefs",
    "udev",      "udf",         "usbfs",
};

// The table writes a space, tab, newline or backslash of a path as \ooo.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

bool IsPrunedFileSystemType(const std::string& type) {
    for (const char* pruned : kPrunedTypes) {
        if (type == pruned) return true;
    }
    return false;
}

bool ParseMountInfoLine(const std::string& line, MountEntry& entry) {
    // id parent major:minor root mount-point options [optional...] - type source ...
    std::istringstream fields(line);
    std::string id, parent, device, root, point, field;
    if (!(fields >> id >> parent >> device >> root >> point)) return false;
    size_t colon = device.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == device.size()) return false;
    try {
        size_t end = 0;
        unsigned long major = std::stoul(device.substr(0, colon), &end);
        if (end != colon) return false;
        unsigned long minor = std::stoul(device.substr(colon + 1), &end);
        if (end != device.size() - colon - 1) return false;
        entry.Major = static_cast<uint32_t>(major);
        entry.Minor = static_cast<uint32_t>(minor);
    } catch (...) {
        return false;
    }
    entry.MountPoint = Unescape(point);
    while (fields >> field) {
        if (field != "-") continue;
        if (!(fields >> entry.Type)) return false;
        entry.Source = fields >> field ? Unescape(field) : std::string();
        return true;
    }
    return false;
}

bool IsNtfsMount(const MountEntry& entry) {
    return entry.Type == "fuseblk" || entry.Type == "fuse" || entry.Type == "ntfs" ||
           entry.Type == "ntfs3";
}
