// Fills a sorted list box with the entries of one search at once, in the
// order its own insertion of each entry would give (insertion_order.h), or,
// where that order is not proven, by that insertion itself.
#pragma once

#include "framework/controls.h"
#include "ui/found_entries.h"

enum class FillWay {
    kKeyOrder,         // appended in the proven order, the list sorting nothing
    kSortedInsertion,  // added one by one, the list placing each
};

// list: sorted (LBS_SORT) and empty. Each item's data is its entry's number.
FillWay FillSortedList(const CListBox& list, const FoundEntries& entries);

// Each entry added on its own, in order, the list placing it; an entry the
// list cannot take is left out.
void AddEachSorted(const CListBox& list, const FoundEntries& entries);

// Whether the proven order is the list's own on a hard set of texts (case
// twins, equal texts among many others): checked in list (empty, and left
// empty) the first time, remembered for the process. Until it holds, every
// fill adds each entry on its own.
bool KeyOrderHolds(const CListBox& list);
