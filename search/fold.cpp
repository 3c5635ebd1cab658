#include "search/fold.h"

#include <cstring>

#include "index/index_line.h"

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
    UseLeadByteRanges(nullptr, 0);
    return false;
}

void FoldCharacters(char* text, size_t length) {
    unsigned char* p = reinterpret_cast<unsigned char*>(text);
    if (!DoubleByteText) {
        for (size_t i = 0; i < length; ++i) p[i] = FoldByte(p[i]);
        return;
    }
    // Each byte is settled on its own, without stepping through the
    // characters before it; the rare capital after a lead byte looks back.
    unsigned leadBefore = 0;  // whether the byte before p[i] can lead
    for (size_t i = 0; i < length; ++i) {
        const unsigned c = p[i];
        const unsigned capital = c - 'A' < 26u;
        // One test of both: a test of the lead byte alone would go either
        // way at every byte of a Japanese name.
        if (__builtin_expect((capital & leadBefore) != 0, 0) && IsSecondByte(text, i)) {
            leadBefore = 0;  // the second byte of a character stays
            continue;
        }
        p[i] = static_cast<unsigned char>(c + capital * ('a' - 'A'));
        leadBefore = LeadBytes[c];
    }
}

void FoldName(char* text) {
    const size_t length = TrimmedLength(text, strlen(text));
    text[length] = '\0';
    FoldCharacters(text, length);
}

const char* FindOnCharacter(const char* text, const char* query) {
    const char* hit = strstr(text, query);
    if (!DoubleByteText || query[0] == '\0') return hit;
    for (; hit != nullptr; hit = strstr(hit + 1, query))
        if (!IsSecondByte(text, static_cast<size_t>(hit - text))) return hit;
    return nullptr;
}

const char* FirstSeparator(const char* begin, const char* end, char separator) {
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
