// The order in which a sorted list box shows entries added to it one by one,
// found without the list's own search for each entry: every entry's sort key
// is taken once, the keys are ordered as bytes, and the list's comparison then
// only confirms each pair of neighbours, once.
//
// Why that proves the order: the comparison orders all entries (it is a total
// order that may call different entries equal), so neighbours that are each
// ordered as their keys say put the whole sequence in the list's order. Entries
// the comparison calls equal sit together; among them the list box's insertion
// decides, and PlaceAmongEquals replays it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How a sorted list compares the entries of one fill; entries are numbered
// in the order they are added.
class ListCollation {
public:
    // Appends the entry's sort key to keys. Keys only propose the order (byte
    // order, a shorter key before a longer one it begins); Compare decides.
    // False when the entry has no key.
    virtual bool AppendSortKey(size_t entry, std::string& keys) = 0;
    // The list's own comparison of two entries: negative, zero or positive.
    virtual int Compare(size_t first, size_t second) = 0;

protected:
    ~ListCollation() = default;
};

// Where the list box puts a new entry while count entries are listed, below
// of them before it and the equals after those equal to it: its insertion is
// a binary search over the listed entries that puts the new one before the
// first equal entry it meets. The result lies in [below, below + equals].
size_t PlaceAmongEquals(size_t count, size_t below, size_t equals);

// The entries 0 to count - 1, added in that order, as the list shows them:
// order[i] is the entry at position i. False when that order is not proven:
// an entry without a key, or neighbours the comparison does not order as
// their keys do (equal keys, yet not equal; different keys, yet not less).
bool SortedInsertionOrder(size_t count, ListCollation& collation, std::vector<uint32_t>& order);
