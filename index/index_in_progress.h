// The file a build of this process is writing while no index is there yet:
// a search then reads the lines written so far from it.
#pragma once

#include <string>

// Set by the build when it starts without an index at indexPath, cleared
// when it ends.
void SetIndexInProgress(const std::string& indexPath, const std::string& file);
void ClearIndexInProgress();

// The file being written for indexPath; empty when none is.
std::string IndexInProgress(const std::string& indexPath);
