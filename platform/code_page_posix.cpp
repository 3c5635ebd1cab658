#include "platform/code_page.h"

// No ANSI code page here: names are taken byte by byte.
void UseAnsiCodePage() {
    UseLeadByteRanges(nullptr, 0);
}
