// The fast pass and the plain step-by-step search must agree exactly: the
// same calls on the view, the same entries, the same summary.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "search/scan_kernels.h"
#include "search/search_run.h"
#include "tests/reference/literal_search.h"
#include "tests/search/adversarial_index.h"
#include "tests/support/code_page.h"
#include "tests/support/recording_view.h"
#include "tests/support/temp_index.h"

namespace {

#ifdef ZADE_ODD_SIZE_FIELDS
constexpr bool kOddSizes = true;
#else
constexpr bool kOddSizes = false;
#endif

::testing::AssertionResult SameRun(const char* indexFile, const std::string& query, int type,
                                   int size, int limit) {
    memset(QueryText, 0, sizeof QueryText);
    memcpy(QueryText, query.data(), query.size());
    RecordingView fast;
    RunSearch(fast, type, size, limit, indexFile);

    static char literalQuery[kQueryTextSize];
    memset(literalQuery, 0, sizeof literalQuery);
    memcpy(literalQuery, query.data(), query.size());
    RecordingView plain;
    LiteralRunSearch(plain, literalQuery, type, size, limit, indexFile);

    auto failure = [&](const char* what) {
        return ::testing::AssertionFailure()
               << what << " differ for query [" << query << "] type " << type << " size " << size
               << " limit " << limit << ": fast [" << fast.Status << "], plain [" << plain.Status
               << "]";
    };
    if (fast.Status != plain.Status) return failure("summaries");
    if (fast.Shown != plain.Shown) return failure("shown entries");
    if (fast.Recorded != plain.Recorded) return failure("recorded entries");
    if (fast.Calls != plain.Calls) return failure("view calls");
    if (strcmp(QueryText, literalQuery) != 0) return failure("rewritten queries");
    return ::testing::AssertionSuccess();
}

const char* const kQueries[] = {
    "holiday",   "HOLIDAY",
    "",          "*",
    "...",       "-.-",
    "a",         "e",
    ".jpg",      ".",
    "-",         "a.",
    "x-",        " ",
    "my pic",    "y p",
    "\xC4iti",   "\xE4iti",
    "\xD6LJY",   "\xF6ljy",
    "\xC5KE",    "\xE5ke",
    "\xC5\xD6",  "\xE5\xF6\xE4",
    "\xC9t",     "a*b",
    "*x",        "?",
    "\t",        "c:\\",
    "0000",      "4d2",
    "zzzz",      "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq",
    "\\holiday", "second",
    "piece",     "d.",
    "1 c",       "..zip"};

class DifferentialTest : public ::testing::TestWithParam<ScanLevel> {
protected:
    void SetUp() override {
        if (!ScanLevelSupported(GetParam())) GTEST_SKIP() << "CPU lacks this level";
        Saved = CurrentScanLevel();
        ForceScanLevel(GetParam());
    }
    void TearDown() override {
        if (ScanLevelSupported(GetParam())) ForceScanLevel(Saved);
    }
    ScanLevel Saved = ScanLevel::kScalar;
};

TEST_P(DifferentialTest, SmallAdversarialIndexes) {
    std::mt19937 random(1000 + static_cast<int>(GetParam()));
    for (int round = 0; round < 4; ++round) {
        TempIndex index;
        const LongLines longLines = round == 0   ? LongLines::kNone
                                    : round == 1 ? LongLines::kAroundTheCut
                                                 : LongLines::kManyPieces;
        index.Write(AdversarialIndex(random, 400, kOddSizes, longLines));
        for (const char* query : kQueries) {
            ASSERT_TRUE(SameRun(index.c_str(), query, 0, 0, kDefaultResultLimit))
                << "round " << round;
            const int type = static_cast<int>(random() % 5);
            const int size = static_cast<int>(random() % 5);
            ASSERT_TRUE(SameRun(index.c_str(), query, type, size, kDefaultResultLimit));
            ASSERT_TRUE(
                SameRun(index.c_str(), query, type, 0, 1 + static_cast<int>(random() % 40)));
        }
        for (int type = 0; type < 5; ++type)
            for (int size = 0; size < 5; ++size) {
                ASSERT_TRUE(SameRun(index.c_str(), "", type, size, kDefaultResultLimit));
                ASSERT_TRUE(SameRun(index.c_str(), "HOLIDAY", type, size, 7));
            }
    }
}

TEST_P(DifferentialTest, IndexOverSeveralBlocks) {
    std::mt19937 random(77 + static_cast<int>(GetParam()));
    TempIndex index;
    index.Write(AdversarialIndex(random, 9000, kOddSizes, LongLines::kNone) +
                AdversarialIndex(random, 3000, kOddSizes, LongLines::kManyPieces) +
                AdversarialIndex(random, 6000, kOddSizes, LongLines::kNone));
    for (const char* query : {"holiday", "", "zzzz", "piece", "a"}) {
        ASSERT_TRUE(SameRun(index.c_str(), query, 0, 0, kDefaultResultLimit));
        ASSERT_TRUE(SameRun(index.c_str(), query, 3, 1, kDefaultResultLimit));
        ASSERT_TRUE(SameRun(index.c_str(), query, 0, 4, kDefaultResultLimit));
        ASSERT_TRUE(SameRun(index.c_str(), query, 1, 0, 500));
    }
}

// Double-byte names: the pass folds and matches them only as the plain
// search does, on every CPU level and code page, for queries cut from the
// index itself (many start inside a character) and for letters that are
// trail bytes there.
class DoubleByteDifferentialTest
    : public ::testing::TestWithParam<std::tuple<unsigned, ScanLevel>> {
protected:
    void SetUp() override {
        if (!ScanLevelSupported(std::get<1>(GetParam()))) GTEST_SKIP() << "CPU lacks this level";
        Saved = CurrentScanLevel();
        ForceScanLevel(std::get<1>(GetParam()));
    }
    void TearDown() override {
        if (ScanLevelSupported(std::get<1>(GetParam()))) ForceScanLevel(Saved);
    }
    ScanLevel Saved = ScanLevel::kScalar;
};

TEST_P(DoubleByteDifferentialTest, AgreesOnDoubleByteNames) {
    const unsigned codePage = std::get<0>(GetParam());
    CodePageScope page(codePage);
    std::mt19937 random(codePage + static_cast<unsigned>(std::get<1>(GetParam())));
    for (int round = 0; round < 3; ++round) {
        TempIndex index;
        const std::string bytes = DoubleByteIndex(random, round == 2 ? 6000 : 400, codePage);
        index.Write(bytes);
        std::vector<std::string> queries = {"a",        "v",        "z",    "x",    "\\",
                                            "\\d",      "data",     "",     ".jpg", "\x83\x41",
                                            "\x82\xE4", "\xCE\xE4", "\xC4", "\xE4", "\xC4\xC4",
                                            "A",        "\x5C\x8C"};
        for (int n = 0; n < 40; ++n) {
            const size_t at = 9 + random() % (bytes.size() - 20);
            std::string cut = bytes.substr(at, 1 + random() % 4);
            cut = cut.substr(0, cut.find_first_of("\r\n"));
            if (!cut.empty()) queries.push_back(cut);
        }
        for (const std::string& query : queries) {
            ASSERT_TRUE(SameRun(index.c_str(), query, 0, 0, kDefaultResultLimit))
                << "code page " << codePage << " round " << round;
            ASSERT_TRUE(SameRun(index.c_str(), query, static_cast<int>(random() % 5),
                                static_cast<int>(random() % 5),
                                1 + static_cast<int>(random() % 60)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, DoubleByteDifferentialTest,
                         ::testing::Combine(::testing::Values(932u, 936u, 949u, 950u),
                                            ::testing::Values(ScanLevel::kScalar, ScanLevel::kSse2,
                                                              ScanLevel::kAvx2)),
                         [](const auto& info) {
                             return "Cp" + std::to_string(std::get<0>(info.param)) +
                                    ScanLevelName(std::get<1>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Levels, DifferentialTest,
                         ::testing::Values(ScanLevel::kScalar, ScanLevel::kSse2, ScanLevel::kAvx2),
                         [](const auto& info) { return ScanLevelName(info.param); });

}  // namespace

// How a CPU level prints, where a case names it.
void PrintTo(ScanLevel level, std::ostream* out) {
    *out << ScanLevelName(level);
}
