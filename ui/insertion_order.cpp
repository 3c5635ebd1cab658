#include "ui/insertion_order.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// The keys of all entries, back to back.
struct KeyTable {
    std::string Bytes;
    std::vector<uint32_t> Start;  // entry i's key is [Start[i], Start[i + 1])

    size_t Length(uint32_t entry) const { return Start[entry + 1] - Start[entry]; }
    // The key's byte at depth, or -1 past its end: a key sorts before the longer ones it begins.
    int ByteAt(uint32_t entry, size_t depth) const {
        return depth < Length(entry) ? static_cast<unsigned char>(Bytes[Start[entry] + depth]) : -1;
    }
    int Compare(uint32_t a, uint32_t b, size_t depth = 0) const {
        const size_t lengthA = Length(a), lengthB = Length(b);
        const size_t common = std::min(lengthA, lengthB);
        if (depth < common) {
            const int bytes = memcmp(Bytes.data() + Start[a] + depth,
                                     Bytes.data() + Start[b] + depth, common - depth);
            if (bytes != 0) return bytes;
        }
        return lengthA < lengthB ? -1 : lengthA > lengthB ? 1 : 0;
    }
};

// Entries in key order, equal keys in entry order. Keys that share long
// beginnings (paths of one folder) are compared past what they share only:
// a three-way radix quicksort on the byte at depth. The largest part is
// sorted in the loop, the others below, so the calls nest at most log n deep.
void SortByKey(const KeyTable& keys, uint32_t* entries, size_t count, size_t depth) {
    while (count > 12) {
        const int a = keys.ByteAt(entries[0], depth);
        const int b = keys.ByteAt(entries[count / 2], depth);
        const int c = keys.ByteAt(entries[count - 1], depth);
        const int pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
        size_t less = 0, i = 0, more = count;
        while (i < more) {
            const int byte = keys.ByteAt(entries[i], depth);
            if (byte < pivot)
                std::swap(entries[less++], entries[i++]);
            else if (byte > pivot)
                std::swap(entries[i], entries[--more]);
            else
                ++i;
        }
        // Past the end of every key in the middle part: equal keys, in entry order.
        if (pivot < 0) std::sort(entries + less, entries + more);
        struct Part {
            uint32_t* Entries;
            size_t Count, Depth;
        } parts[3] = {{entries, less, depth},
                      {entries + less, pivot < 0 ? 0 : more - less, depth + 1},
                      {entries + more, count - more, depth}};
        std::sort(parts, parts + 3, [](const Part& x, const Part& y) { return x.Count < y.Count; });
        SortByKey(keys, parts[0].Entries, parts[0].Count, parts[0].Depth);
        SortByKey(keys, parts[1].Entries, parts[1].Count, parts[1].Depth);
        entries = parts[2].Entries;
        count = parts[2].Count;
        depth = parts[2].Depth;
    }
    for (size_t i = 1; i < count; ++i) {
        const uint32_t entry = entries[i];
        size_t j = i;
        for (; j > 0; --j) {
            const int c = keys.Compare(entries[j - 1], entry, depth);
            if (c < 0 || (c == 0 && entries[j - 1] < entry)) break;
            entries[j] = entries[j - 1];
        }
        entries[j] = entry;
    }
}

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
    SortByKey(keys, order.data(), count, 0);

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
