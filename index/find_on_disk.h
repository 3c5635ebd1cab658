// Finding on disk the entry a recorded path names, where the recorded path
// itself names nothing: its names were recorded in a form (the ANSI code
// page's, spaces kept) that cannot always reach the entry.
#pragma once

#include <string>

// The disk path of the entry recorded names, found one component at a time:
// in each folder, the one name whose recorded form, read back ('?' as a
// space), is the component. False when a component matches no name, or more
// than one. recorded begins with its root ("c:", or on POSIX the empty name
// before the first separator).
bool FindOnDisk(const std::string& recorded, std::string& diskPath);

// How a path that reaches an entry is spelled: as the index records paths
// (the code page's spelling), or as the file system does (the disk form).
enum class PathSpelling { kRecorded, kDisk };

// Where the entry recorded names is on disk: recorded itself when something
// is there; else, where a name the code page could not spell was recorded
// with '?' or a best-fit letter, the path FindOnDisk finds. False when
// neither reaches it. The one rule every request to open an entry follows.
bool ResolveOnDisk(const std::string& recorded, std::string& path, PathSpelling& spelling);
