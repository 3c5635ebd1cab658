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
