#include "ui/insertion_order.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// The keys of all entries, back to back.
struct KeyTable {
    std::string Bytes;
    std::vector<uint32_t> Start;  // entry i's key is [Start[i], Start[i + 1])

    int Compare(uint32_t a, uint32_t b) const {
        const size_t lengthA = Start[a + 1] - Start[a];
        const size_t lengthB = Start[b + 1] - Start[b];
        const int bytes =
            memcmp(Bytes.data() + Start[a], Bytes.data() + Start[b], std::min(lengthA, lengthB));
        if (bytes != 0) return bytes;
        return lengthA < lengthB ? -1 : lengthA > lengthB ? 1 : 0;
    }
};

// Counts of listed entries by group, with the sum of the groups before one.
class GroupCounts {
public:
    explicit GroupCounts(size_t groups) : Tree(groups + 1, 0) {}
    void Add(size_t group) {
        for (size_t i = group + 1; i < Tree.size(); i += i & (~i + 1)) ++Tree[i];
    }
    size_t Before(size_t group) const {
        size_t sum = 0;
        for (size_t i = group; i > 0; i -= i & (~i + 1)) sum += Tree[i];
        return sum;
    }

private:
    std::vector<uint32_t> Tree;
};

// Rewrites each group of equal entries in sorted (key order, each group's
// members in entry order) as the list box's insertions leave it.
void PlaceEqualEntries(const std::vector<uint32_t>& group, const std::vector<uint32_t>& groupStart,
                       std::vector<uint32_t>& sorted) {
    const size_t groups = groupStart.size() - 1;
    GroupCounts listed(groups);
    std::vector<uint32_t> placed(groups, 0);
    // Each group's members in list order, written over its own slice as it grows.
    for (uint32_t entry = 0; entry < group.size(); ++entry) {
        const uint32_t g = group[entry];
        const uint32_t size = groupStart[g + 1] - groupStart[g];
        if (size > 1) {
            const size_t below = listed.Before(g);
            const size_t at = PlaceAmongEquals(entry, below, placed[g]) - below;
            uint32_t* members = sorted.data() + groupStart[g];
            std::copy_backward(members + at, members + placed[g], members + placed[g] + 1);
            members[at] = entry;
        }
        listed.Add(g);
        ++placed[g];
    }
}

}  // namespace

size_t PlaceAmongEquals(size_t count, size_t below, size_t equals) {
    ptrdiff_t low = 0;
    ptrdiff_t high = static_cast<ptrdiff_t>(count) - 1;
    while (low <= high) {
        const ptrdiff_t middle = (low + high) / 2;
        if (static_cast<size_t>(middle) < below)
            low = middle + 1;
        else if (static_cast<size_t>(middle) >= below + equals)
            high = middle - 1;
        else
            return static_cast<size_t>(middle);
    }
    return static_cast<size_t>(low);
}

bool SortedInsertionOrder(size_t count, ListCollation& collation, std::vector<uint32_t>& order) {
    order.clear();
    KeyTable keys;
    keys.Start.reserve(count + 1);
    for (size_t entry = 0; entry < count; ++entry) {
        keys.Start.push_back(static_cast<uint32_t>(keys.Bytes.size()));
        if (!collation.AppendSortKey(entry, keys.Bytes)) return false;
    }
    keys.Start.push_back(static_cast<uint32_t>(keys.Bytes.size()));

    order.resize(count);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) {
        const int c = keys.Compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });

    // Groups of equal keys, numbered in key order.
    std::vector<uint32_t> group(count);
    std::vector<uint32_t> groupStart;
    bool equalKeys = false;
    for (size_t i = 0; i < count; ++i) {
        if (i == 0 || keys.Compare(order[i - 1], order[i]) != 0)
            groupStart.push_back(static_cast<uint32_t>(i));
        else
            equalKeys = true;
        group[order[i]] = static_cast<uint32_t>(groupStart.size() - 1);
    }
    groupStart.push_back(static_cast<uint32_t>(count));
    if (equalKeys) PlaceEqualEntries(group, groupStart, order);

    for (size_t i = 1; i < count; ++i) {
        const int c = collation.Compare(order[i - 1], order[i]);
        if (group[order[i - 1]] == group[order[i]] ? c != 0 : c >= 0) {
            order.clear();
            return false;
        }
    }
    return true;
}
