// A code page for the length of a test, its lead bytes taken from the table
// rather than from the machine; single-byte text again afterwards.
#pragma once

#include "search/fold.h"

class CodePageScope {
public:
    explicit CodePageScope(unsigned codePage) { UseCodePage(codePage); }
    ~CodePageScope() { UseCodePage(0); }
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;
};
