#include "ui/shell_path.h"

#include <cstring>

#include "platform/code_page.h"

namespace {

bool IsDriveStart(const char* path) {
    return path[0] >= 'a' && path[0] <= 'z' && path[1] == ':';
}

}  // namespace

bool IsLocalDrivePath(const char* path) {
    return path && IsDriveStart(path) && path[2] == '\\';
}

bool IsLocalFolderPath(const char* path) {
    return path && IsDriveStart(path) && (path[2] == '\0' || path[2] == '\\');
}

void CutAtLastBackslash(char* path) {
    // Only a backslash of its own, never the second byte of a character.
    const char* end = path + std::strlen(path);
    char* cut = const_cast<char*>(LastSeparator(path, end, '\\'));
    if (cut != end && cut != path) *cut = '\0';
}
