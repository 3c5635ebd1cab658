#include "search/fold.h"

#include <cstring>

#include "index/index_line.h"

void FoldName(char* text) {
    const size_t length = TrimmedLength(text, strlen(text));
    text[length] = '\0';
    unsigned char* p = reinterpret_cast<unsigned char*>(text);
    for (size_t i = 0; i < length; ++i) p[i] = FoldByte(p[i]);
}
