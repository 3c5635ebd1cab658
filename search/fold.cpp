#include "search/fold.h"

#include <cstring>

#include "index/index_line.h"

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
