// Fills a sorted list box with the entries of one search at once, in the
// order its own insertion of each entry would give (insertion_order.h), or,
// where that order is not proven, by that insertion itself.
//
// The items carry no data: the caller gets the entry at each position. Each
// item with data would cost a message when it is set and another to the
// list's owner when the list is emptied (WM_DELETEITEM, which Wine sends for
// every item with data, as Windows 95 did): thousands on every search.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/controls.h"
#include "ui/found_entries.h"

enum class FillWay {
    kKeyOrder,         // appended in the proven order, the list sorting nothing
    kSortedInsertion,  // added one by one, the list placing each
};

// list: sorted (LBS_SORT) and empty. listed receives the entry number at
// each position of the list.
FillWay FillSortedList(const CListBox& list, const FoundEntries& entries,
                       std::vector<uint32_t>& listed);

// Each entry added on its own, in order, the list placing it; an entry the
// list cannot take is left out.
void AddEachSorted(const CListBox& list, const FoundEntries& entries,
                   std::vector<uint32_t>& listed);

// Whether the proven order is the list's own on a hard set of texts (case
// twins, equal texts among many others): checked in list (empty, and left
// empty) the first time, remembered for the process. Until it holds, every
// fill adds each entry on its own.
bool KeyOrderHolds(const CListBox& list);
