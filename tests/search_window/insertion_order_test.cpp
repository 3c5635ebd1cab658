// The order a sorted list box gives entries added one by one, worked out from
// sort keys, held against a replay of the list box's insertions over the same
// comparison; and every way the keys can fail to prove it.
#include "ui/insertion_order.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace {

int CaseBlind(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Texts compared without regard to case, keyed by their small letters; the
// faults of a collation whose keys do not match its comparison are switches.
class TextCollation : public ListCollation {
public:
    explicit TextCollation(std::vector<std::string> texts) : Texts(std::move(texts)) {}

    bool AppendSortKey(size_t entry, std::string& keys) override {
        if (entry == NoKeyFor) return false;
        for (char c : Texts[entry]) {
            const unsigned char lower = static_cast<unsigned char>(
                CaseSensitiveKeys ? c : std::tolower(static_cast<unsigned char>(c)));
            keys += static_cast<char>(ReversedKeys ? 0xFF - lower : lower);
        }
        return true;
    }
    int Compare(size_t first, size_t second) override {
        ++Comparisons;
        if (CaseSensitiveCompare) return Texts[first].compare(Texts[second]);
        return CaseBlind(Texts[first], Texts[second]);
    }

    std::vector<std::string> Texts;
    size_t NoKeyFor = static_cast<size_t>(-1);
    bool CaseSensitiveKeys = false;
    bool CaseSensitiveCompare = false;
    bool ReversedKeys = false;
    size_t Comparisons = 0;
};

// The list box's own fill: each entry goes where a binary search over the
// listed ones stops, before the first equal entry it meets.
std::vector<uint32_t> ListBoxReplay(TextCollation& collation) {
    std::vector<uint32_t> listed;
    for (uint32_t entry = 0; entry < collation.Texts.size(); ++entry) {
        ptrdiff_t low = 0, high = static_cast<ptrdiff_t>(listed.size()) - 1, at = -1;
        while (low <= high) {
            const ptrdiff_t middle = (low + high) / 2;
            const int c = collation.Compare(listed[middle], entry);
            if (c == 0) {
                at = middle;
                break;
            }
            if (c > 0)
                high = middle - 1;
            else
                low = middle + 1;
        }
        listed.insert(listed.begin() + (at < 0 ? low : at), entry);
    }
    return listed;
}

// Texts from a small alphabet with both cases, so that most have equals.
std::vector<std::string> Texts(size_t count, unsigned seed, size_t longest) {
    std::mt19937 random(seed);
    const char alphabet[] = "aAbBc-";
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; ++i) {
        std::string text = "c:\\shared\\prefix\\";
        const size_t length = random() % (longest + 1);
        for (size_t j = 0; j < length; ++j) text += alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(text);
    }
    return texts;
}

TEST(PlaceAmongEquals, StopsAtTheFirstEqualEntryTheSearchMeets) {
    const struct {
        size_t Count, Below, Equals, Expected;
    } kCases[] = {
        {0, 0, 0, 0},  // the first entry
        {4, 4, 0, 4},  // after everything, no equal
        {4, 0, 0, 0},  // before everything
        {1, 0, 1, 0},  // before its only equal
        {2, 0, 2, 0},  // the search meets position 0 first
        {3, 1, 2, 1},  // middle of three is the first equal
        {5, 0, 5, 2},  // all equal: the middle
        {7, 5, 2, 5},  // 3, then 5
        {7, 6, 1, 6},  // 3, 5, then 6
        {10, 2, 3, 4},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(PlaceAmongEquals(c.Count, c.Below, c.Equals), c.Expected)
            << c.Count << " listed, " << c.Below << " below, " << c.Equals << " equal";
}

TEST(SortedInsertionOrder, EqualsTheListBoxReplayWithManyEqualEntries) {
    const struct {
        size_t Count, Longest;
    } kSets[] = {{0, 3}, {1, 3}, {2, 1}, {17, 0}, {300, 1}, {1000, 2}, {3000, 3}, {5000, 8}};
    unsigned seed = 1;
    for (const auto& set : kSets) {
        for (int round = 0; round < 3; ++round, ++seed) {
            TextCollation collation(Texts(set.Count, seed, set.Longest));
            const std::vector<uint32_t> expected = ListBoxReplay(collation);
            collation.Comparisons = 0;
            std::vector<uint32_t> order;
            ASSERT_TRUE(SortedInsertionOrder(set.Count, collation, order)) << set.Count;
            EXPECT_EQ(order, expected) << set.Count << " entries, seed " << seed;
            EXPECT_LT(collation.Comparisons, set.Count == 0 ? 1 : set.Count)
                << "one comparison per pair of neighbours";
        }
    }
}

TEST(SortedInsertionOrder, KeysThatDoNotMatchTheComparisonProveNothing) {
    const struct {
        const char* Name;
        void (*Spoil)(TextCollation&);
    } kFaults[] = {
        {"an entry without a key", [](TextCollation& c) { c.NoKeyFor = 3; }},
        {"keys in the reverse order", [](TextCollation& c) { c.ReversedKeys = true; }},
        {"keys tell case twins apart, the comparison does not",
         [](TextCollation& c) { c.CaseSensitiveKeys = true; }},
        {"keys call case twins equal, the comparison does not",
         [](TextCollation& c) { c.CaseSensitiveCompare = true; }},
    };
    for (const auto& fault : kFaults) {
        TextCollation collation(Texts(200, 7, 3));
        fault.Spoil(collation);
        std::vector<uint32_t> order = {1, 2, 3};
        EXPECT_FALSE(SortedInsertionOrder(collation.Texts.size(), collation, order)) << fault.Name;
        EXPECT_TRUE(order.empty()) << fault.Name;
    }
}

TEST(SortedInsertionOrder, DistinctTextsTakeTheKeyOrder) {
    TextCollation collation({"c:\\b", "c:\\a", "c:\\C", "c:\\d-", "c:\\d"});
    std::vector<uint32_t> order;
    ASSERT_TRUE(SortedInsertionOrder(collation.Texts.size(), collation, order));
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 0, 2, 4, 3}));
    EXPECT_EQ(order, ListBoxReplay(collation));
}

}  // namespace
