/*
 * Loads the system ANSI page's lead-byte pairs, ended by a zero byte, into the shared table;
 * single-byte pages give none.
 */
#include <windows.h>

#include "platform/code_page.h"

void UseAnsiCodePage() {
    CPINFO info;
    LeadByteRange ranges[MAX_LEADBYTES / 2];
    size_t count = 0;
    if (::GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1) {
        for (size_t i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
            ranges[count++] = {info.LeadByte[i], info.LeadByte[i + 1]};
    }
    UseLeadByteRanges(ranges, count);
}
