// Under Wine, the Linux mount table seen through the drives, so that the walk
// keeps out of pseudo, network and optical file systems there by the same
// rule as the native listing. Under Windows itself nothing is pruned here.
#pragma once

#include <string>

// Reads the mount table anew; nothing outside Wine.
void ReloadWineMounts();

// True when the folder whose final path (as GetFinalPathNameByHandleW gives
// it) is finalPath is where a pruned file system is mounted.
bool IsPrunedWineMount(const std::wstring& finalPath);
