// The index build job: every eligible drive, breadth-first, into index.txt.
//
// A drive whose volume can be read as NTFS is listed from its file table,
// read whole before its first line; its lines are the walk's all the same.
//
// How a build ends: the new index is written to a file of the build's own
// beside the old one ("index.txt.<process>-<n>.tmp") and takes its place in
// one step once it is complete, so index.txt is always one build's whole
// output; otherwise the old index stays (or none, where there was none) and
// IndexProgress.Failure says why. Done is raised last, once the new file is
// closed and in place or the failure is recorded. Everything the worker uses
// is its own or lives until the process ends, so the process may end at any
// moment of a build; IndexBuildOwner::Stop lets a build end cleanly first.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "index/index_line.h"
#include "index/index_writer.h"

enum class BuildStep { BeforeReplace, AfterReplace };
// Where a drive built from its file table is: reading the table (at each
// piece read from the volume), and walking it (at each folder's turn).
enum class TableStep { Reading, Walking };

// The owner of this process's index builds, one at a time.
//
// How it works: whoever starts a build (the progress window, a test, a
// benchmark) takes the claim on its own thread, which also resets the
// progress record, and then runs the job on a worker; the worker gives the
// claim back once it has raised Done. Any thread may ask the running build to
// stop; the walk reads the request between folders. The options are read by
// the worker when a build starts; tests set them while no build runs. Its
// fields are atomic, and it is never destroyed: a worker may still run while
// the process ends.
class IndexBuildOwner {
public:
    // Takes the claim and resets the progress record; false, leaving the
    // record to the build that holds the claim, while one does. A caller
    // whose worker does not start gives the claim back with Release.
    bool Claim();
    void Release();
    bool Running() const { return Claimed; }

    // Asks the running build to stop, and waits up to timeout for it to end
    // (its file removed, the index as it was); true when no build runs then.
    bool Stop(std::chrono::milliseconds timeout);
    // Whether the running build has been asked to stop; for listings of tests
    // that hold a build until it is.
    bool StopRequested() const { return StopRequest; }
    // The request as the walk reads it, between folders.
    const std::atomic<bool>* StopSignal() const { return &StopRequest; }

    // Whether builds list folders ahead on a second thread (they do unless a
    // test says otherwise).
    bool ReadAhead() const { return ReadAheadOn; }
    void SetReadAhead(bool on) { ReadAheadOn = on; }
    // How long lines may wait in the writer's buffer; tests make it 0 so that
    // every folder reaches the file at once.
    std::chrono::milliseconds FlushInterval() const {
        return std::chrono::milliseconds(FlushIntervalMs.load());
    }
    void SetFlushInterval(std::chrono::milliseconds interval) {
        FlushIntervalMs = interval.count();
    }
    // Whether a drive whose volume can be read is built from its file table
    // (it is, unless a test or a benchmark makes the build walk it).
    bool Tables() const { return TablesOn; }
    void SetTables(bool on) { TablesOn = on; }
    // How many drives the running or last build built from their file tables.
    int32_t TableDrives() const { return TableDriveCount; }
    void CountTableDrive() { ++TableDriveCount; }
    // For tests: called by the worker at the end of a build.
    void SetStepHook(void (*hook)(BuildStep step)) { StepHook = hook; }
    void Step(BuildStep step) const {
        if (auto hook = StepHook.load()) hook(step);
    }
    // For tests: called by the worker during a drive built from its table.
    void SetTableHook(void (*hook)(TableStep step)) { TableHook = hook; }
    void Step(TableStep step) const {
        if (auto hook = TableHook.load()) hook(step);
    }

private:
    std::atomic<bool> Claimed{false};
    std::atomic<bool> StopRequest{false};
    std::atomic<bool> ReadAheadOn{true};
    std::atomic<bool> TablesOn{true};
    std::atomic<int32_t> TableDriveCount{0};
    std::atomic<int64_t> FlushIntervalMs{kDefaultFlushInterval.count()};
    std::atomic<void (*)(BuildStep)> StepHook{nullptr};
    std::atomic<void (*)(TableStep)> TableHook{nullptr};
};

// The process's one owner.
IndexBuildOwner& IndexBuilds();

// How long a process that ends waits for its build to stop.
inline constexpr std::chrono::milliseconds kBuildStopWait{3000};

// The worker-thread procedure: builds kIndexFileName in the current
// directory. The parameter is not used; the result is always 0.
uint32_t BuildIndex(void* parameter);

// The same job writing the index at indexPath (tests use a folder of their own).
uint32_t BuildIndexInto(const char* indexPath);

// The same job over one folder instead of the drives: root's entries,
// breadth-first, into the index at indexPath.
uint32_t BuildFolderIndex(const char* root, const char* indexPath);

// Whether name, in the folder of an index named indexName, is a temporary
// file of a build ("index.txt.tmp" of older builds too).
bool IsTemporaryIndexName(const std::string& name, const std::string& indexName);
