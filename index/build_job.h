// The index build job: every eligible drive, breadth-first, into index.txt.
//
// How a build ends: the new index is written to a file of the build's own
// beside the old one ("index.txt.<process>-<n>.tmp") and takes its place in
// one step once it is complete, so index.txt is always one build's whole
// output; otherwise the old index stays (or none, where there was none) and
// IndexProgress.Failure says why. Done is raised last, once the new file is
// closed and in place or the failure is recorded. Everything the worker uses
// is its own or lives until the process ends, so the process may end at any
// moment of a build; StopIndexBuild lets a build end cleanly first.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "index/index_line.h"

// One build at a time. ClaimIndexBuild takes the claim and returns true, or
// returns false while another build holds it. The build job gives the claim
// back after it has raised Done; a caller whose thread start fails gives it
// back with ReleaseIndexBuild.
bool ClaimIndexBuild();
void ReleaseIndexBuild();
bool IndexBuildRunning();

// The worker-thread procedure: builds kIndexFileName in the current
// directory. The parameter is not used; the result is always 0.
uint32_t BuildIndex(void* parameter);

// The same job writing the index at indexPath (tests use a folder of their own).
uint32_t BuildIndexInto(const char* indexPath);

// The same job over one folder instead of the drives: root's entries,
// breadth-first, into the index at indexPath.
uint32_t BuildFolderIndex(const char* root, const char* indexPath);

// Asks the running build to stop, and waits up to timeout for it to end
// (its file removed, the index as it was); true when no build runs then.
bool StopIndexBuild(std::chrono::milliseconds timeout);
// Whether the running build has been asked to stop; for listings of tests
// that hold a build until it is.
bool IndexBuildStopRequested();
// How long a process that ends waits for its build to stop.
inline constexpr std::chrono::milliseconds kBuildStopWait{3000};

// Whether name, in the folder of an index named indexName, is a temporary
// file of a build ("index.txt.tmp" of older builds too).
bool IsTemporaryIndexName(const std::string& name, const std::string& indexName);

// For tests: a hook the worker calls at the end of a build, and whether
// builds list folders ahead on a second thread (they do by default).
enum class BuildStep { BeforeReplace, AfterReplace };
void SetBuildStepHook(void (*hook)(BuildStep step));
void SetBuildReadAhead(bool on);
