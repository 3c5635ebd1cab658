/*
 * Keeps, under one mutex, the index path a build is creating and the file it writes, so a search
 * on another thread can ask for the file of its own index path; both fields are always replaced
 * together.
 */
#include "index/index_in_progress.h"

#include <mutex>

namespace {

// Never destroyed: a build may still end while the process ends.
struct InProgress {
    std::mutex Lock;
    std::string IndexPath;
    std::string File;
};

InProgress& Current() {
    static InProgress* current = new InProgress;
    return *current;
}

}  // namespace

void SetIndexInProgress(const std::string& indexPath, const std::string& file) {
    InProgress& current = Current();
    std::lock_guard<std::mutex> hold(current.Lock);
    current.IndexPath = indexPath;
    current.File = file;
}

void ClearIndexInProgress() {
    SetIndexInProgress(std::string(), std::string());
}

std::string IndexInProgress(const std::string& indexPath) {
    InProgress& current = Current();
    std::lock_guard<std::mutex> hold(current.Lock);
    // An empty indexPath answers empty, though a cleared record also holds an empty path.
    return current.IndexPath == indexPath && !indexPath.empty() ? current.File : std::string();
}
