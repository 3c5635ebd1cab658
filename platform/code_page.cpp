/*
 * Holds the lead-byte table and flag that the header's inline character helpers read, fills them
 * from lead-byte ranges or from a known double-byte code page, and finds separators by stepping
 * whole characters.
 */
#include "platform/code_page.h"

bool DoubleByteText = false;
bool LeadBytes[256] = {};

namespace {

struct CodePageLeads {
    unsigned CodePage;
    LeadByteRange Ranges[2];
    size_t Count;
};

// The lead bytes of the double-byte ANSI code pages.
constexpr CodePageLeads kDoubleByteCodePages[] = {
    {932, {{0x81, 0x9F}, {0xE0, 0xFC}}, 2},  // Japanese
    {936, {{0x81, 0xFE}, {0, 0}}, 1},        // Simplified Chinese
    {949, {{0x81, 0xFE}, {0, 0}}, 1},        // Korean
    {950, {{0x81, 0xFE}, {0, 0}}, 1},        // Traditional Chinese
};

}  // namespace

void UseLeadByteRanges(const LeadByteRange* ranges, size_t count) {
    bool any = false;
    // All 256 entries are rewritten, so each call replaces the previous page's table completely.
    for (int c = 0; c < 256; ++c) {
        bool lead = false;
        for (size_t i = 0; i < count; ++i)
            lead = lead || (c >= ranges[i].First && c <= ranges[i].Last);
        // Only bytes from 0x80 lead: below them are the bytes every page shares.
        LeadBytes[c] = lead && c >= 0x80;
        any = any || LeadBytes[c];
    }
    DoubleByteText = any;
}

bool UseCodePage(unsigned codePage) {
    for (const CodePageLeads& page : kDoubleByteCodePages) {
        if (page.CodePage == codePage) {
            UseLeadByteRanges(page.Ranges, page.Count);
            return true;
        }
    }
    // A page missing from the table clears every lead byte.
    UseLeadByteRanges(nullptr, 0);
    return false;
}

const char* FirstSeparator(const char* begin, const char* end, char separator) {
    // Stepping by CharacterLength skips trail bytes: on page 932 the pair 0x95 0x5C advances by 2,
    // so its trail '\\' is not taken as a separator.
    for (const char* p = begin; p < end; p += CharacterLength(p, end))
        if (*p == separator) return p;
    return end;
}

const char* LastSeparator(const char* begin, const char* end, char separator) {
    const char* last = end;
    for (const char* p = begin; p < end; p += CharacterLength(p, end))
        if (*p == separator) last = p;
    return last;
}
