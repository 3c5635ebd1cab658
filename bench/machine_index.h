// The index of a whole machine as Wine shows it, written breadth-first as the
// build writes it: c: (the prefix's Windows folders, program files and the
// user's AppData) and z:, the Linux root, whose paths share long prefixes
// (z:\usr\lib\python3\dist-packages\..., z:\usr\share\locale\...\LC_MESSAGES).
// Names come in many scripts as the ANSI listing records them: accented
// Latin letters as Windows-1252 bytes, best-fit letters as their plain forms,
// other scripts as '?' for each character. Each folder lists its entries in
// no particular order, as a Linux file system does.
#pragma once

// Writes lines lines to path; false when the file cannot be written.
bool WriteMachineIndex(const char* path, long long lines, unsigned seed = 2026);
