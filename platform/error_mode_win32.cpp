/*
 * Turns off the system's drive-error boxes for the whole process.
 */
#include "platform/error_mode_win32.h"

#include <windows.h>

void QuietDriveErrors() {
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}
