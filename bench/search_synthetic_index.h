// A synthetic index with the look of a real Windows machine's: deep folders,
// spaces, mixed case, a realistic mix of endings and sizes, and a few
// thousand holiday pictures per two million lines.
#pragma once

// Writes lines lines to path; false when the file cannot be written.
// japanese: the users' folders and files are often named in Japanese (code
// page 932), mixed with the English names of the system's folders.
bool WriteSyntheticIndex(const char* path, long long lines, unsigned seed = 2026,
                         bool japanese = false);
