// The summary line a search ends with, spelled out here rather than taken
// from the product's format, so that a changed format fails the suites.
#pragma once

#include <cstdio>
#include <string>

inline std::string SummaryText(int results, int total) {
    char text[128];
    snprintf(text, sizeof text, "Found %d results. Database contains total %d files.", results,
             total);
    return text;
}
