// Held with an exclusive lock: a clean-up removes only files whose lock it gets.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/private_file.h"

namespace {

bool SameFile(int fd, const std::string& path) {
    struct stat held, named;
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool FlushData(intptr_t handle) {
    while (fsync(static_cast<int>(handle)) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool Rename(intptr_t, const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FlushFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = fsync(fd) == 0;
    close(fd);
    return flushed;
}

const PlacingSteps kPosixSteps = {FlushData, Rename, FlushFolder};

}  // namespace

const PlacingSteps& PlatformPlacingSteps() {
    return kPosixSteps;
}

PrivateFile::~PrivateFile() {
    Discard();
}

bool PrivateFile::Create(const std::string& path) {
    Discard();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // A clean-up that took the lock first removes the file: the name is lost.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !SameFile(fd, path)) {
        close(fd);
        return false;
    }
    Hold(fd, path);
    return true;
}

bool PrivateFile::Write(const char* bytes, size_t count) {
    if (!IsOpen()) return false;
    while (count > 0) {
        const ssize_t done = write(static_cast<int>(Handle), bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        count -= static_cast<size_t>(done);
    }
    return true;
}

bool PrivateFile::PutInPlace(const std::string& target) {
    if (!IsOpen()) return false;
    const PlacingSteps& steps = CurrentPlacingSteps();
    if (!steps.FlushData(Handle) || !steps.Rename(Handle, Name, target)) return false;
    Kept = true;
    // The new name is in place; a folder that cannot be flushed leaves it there.
    if (steps.FlushFolder != nullptr) {
        const size_t cut = target.find_last_of('/');
        steps.FlushFolder(cut == std::string::npos ? "." : cut == 0 ? "/" : target.substr(0, cut));
    }
    return true;
}

void PrivateFile::Discard() {
    if (!IsOpen()) return;
    if (!Kept) unlink(Name.c_str());
    close(static_cast<int>(Handle));  // gives the lock back
    Handle = kNoHandle;
}

void RemoveStaleFiles(const std::string& folder,
                      const std::function<bool(const std::string& name)>& isStale) {
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr) return;
    const std::string base = folder.empty() ? std::string() : folder + "/";
    while (const dirent* item = readdir(listing)) {
        const std::string name = item->d_name;
        if (!isStale(name)) continue;
        const std::string path = base + name;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat facts;
        if (fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            SameFile(fd, path)) {
            unlink(path.c_str());
        }
        close(fd);
    }
    closedir(listing);
}

uint32_t CurrentProcessNumber() {
    return static_cast<uint32_t>(getpid());
}

bool FullFolderPath(const std::string& folder, std::string& full) {
    char* resolved = realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (resolved == nullptr) return false;
    full = resolved;
    std::free(resolved);
    if (!full.empty() && full.back() == '/') full.pop_back();
    return true;
}
