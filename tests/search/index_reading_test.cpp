// How a search reads its index: a read error partway through ends the search
// as the end of the file does, once every byte read before it has been
// searched; a build can move the index aside, or remove it, and put a new
// one in its place while it is read; and a file written over with a smaller
// one while it is read ends the search where the smaller one ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "index/index_reader.h"
#include "search/filters.h"
#include "search/fold.h"
#include "search/search_pass.h"
#include "search/search_run.h"
#include "tests/search/adversarial_index.h"
#include "tests/support/recording_view.h"
#include "tests/support/summary_text.h"
#include "tests/support/temp_index.h"

namespace {

// Hands out Bytes in reads of at most ReadSize bytes, then fails one read.
// The next read would bring After, the ones after it nothing; the reader
// must not ask for them.
class FailingSource : public ByteSource {
public:
    FailingSource(std::string bytes, size_t readSize, int& readsAfterError)
        : Bytes(std::move(bytes)), ReadSize(readSize), ReadsAfterError(readsAfterError) {}

    size_t Read(char* buffer, size_t size) override {
        if (Failed) {
            const size_t n = ReadsAfterError++ == 0 ? std::min(size, After.size()) : 0;
            memcpy(buffer, After.data(), n);
            return n;
        }
        const size_t n = std::min({size, ReadSize, Bytes.size() - At});
        if (n == 0) {
            Failed = true;
            return 0;
        }
        memcpy(buffer, Bytes.data() + At, n);
        At += n;
        return n;
    }

private:
    const std::string Bytes;
    const size_t ReadSize;
    const std::string After = "00000001 c:\\after\r\n00000002 c:\\later\r\n";
    int& ReadsAfterError;
    size_t At = 0;
    bool Failed = false;
};

struct Outcome {
    std::vector<std::string> Shown;
    std::string Summary;
};

// The search run's loop over bytes that come from the failing source.
Outcome SearchFailingSource(const std::string& delivered, size_t readSize, size_t blockSize,
                            const std::string& query, int& readsAfterError) {
    IndexReader reader;
    EXPECT_TRUE(reader.Open(std::make_unique<FailingSource>(delivered, readSize, readsAfterError),
                            blockSize));
    std::string folded = query.empty() ? "*" : query;
    folded.push_back('\0');
    FoldName(&folded[0]);
    RecordingView view;
    const SearchCounts counts =
        SearchIndex(reader, view, folded.c_str(), kTypeAll, kSizeAny, kDefaultResultLimit);
    return {view.Shown, SummaryText(counts.Results, static_cast<int>(counts.Total))};
}

// The whole search over a file that holds just these bytes.
Outcome SearchFile(const std::string& bytes, const std::string& query) {
    TempIndex index;
    index.Write(bytes);
    memset(QueryText, 0, sizeof QueryText);
    memcpy(QueryText, query.data(), query.size());
    RecordingView view;
    RunSearch(view, kTypeAll, kSizeAny, kDefaultResultLimit, index.c_str());
    return {view.Shown, view.Status};
}

struct ErrorCase {
    const char* Name;
    std::string Delivered;  // what the reads brought before the one that failed
    const char* Query;
    std::vector<std::string> Shown;
    int Total;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.Name;
}

class ReadErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReadErrorTest, EndsTheSearchAfterWhatCameBefore) {
    const ErrorCase& c = GetParam();
    for (size_t readSize : {size_t(1), size_t(7), size_t(1) << 20}) {
        int readsAfterError = 0;
        const Outcome outcome =
            SearchFailingSource(c.Delivered, readSize, kReadBlockSize, c.Query, readsAfterError);
        EXPECT_EQ(outcome.Shown, c.Shown) << "reads of " << readSize;
        EXPECT_EQ(outcome.Summary, SummaryText(static_cast<int>(c.Shown.size()), c.Total))
            << "reads of " << readSize;
        EXPECT_EQ(readsAfterError, 0) << "reads of " << readSize;
    }
}

const ErrorCase kErrorCases[] = {
    {"AfterWholeLines", "00000001 c:\\a\r\n00000002 c:\\b\r\n", "", {"c:\\a", "c:\\b"}, 2},
    {"InsideALine", "00000001 c:\\a\r\n00000002 c:\\bc", "", {"c:\\a", "c:\\bc"}, 2},
    {"InsideALineThatTheQueryFinds", "00000001 c:\\a\r\n00000002 c:\\bc", "BC", {"c:\\bc"}, 2},
    {"InsideALineWithAQueryThatFindsNothing", "00000001 c:\\a\r\n00000002 c:\\bc", "zz", {}, 2},
    {"InsideTheSizeField", "00000001 c:\\a\r\n0000", "", {"c:\\a"}, 2},
    {"BetweenCrAndLf", "00000001 c:\\a\r\n00000002 c:\\b\r", "b", {"c:\\b"}, 2},
    {"OnTheFirstRead", "", "", {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ReadError, SearchesAsMuchAsAFileOfTheBytesReadBeforeIt) {
    // Errors at random places of an index of many blocks: the search over
    // the source agrees with the search over a file cut at the same place.
    std::mt19937 random(31);
    const std::string bytes = AdversarialIndex(random, 9000, false, LongLines::kNone) +
                              AdversarialIndex(random, 1000, false, LongLines::kManyPieces);
    for (int round = 0; round < 6; ++round) {
        const std::string delivered = bytes.substr(0, random() % bytes.size());
        const Outcome expected = SearchFile(delivered, "");
        for (const char* query : {"", "holiday", "zzzz", "a?b"}) {
            const Outcome reference = query[0] == '\0' ? expected : SearchFile(delivered, query);
            for (size_t blockSize : {kReadBlockSize, size_t(4099)}) {
                int readsAfterError = 0;
                const Outcome outcome = SearchFailingSource(delivered, 1 + random() % 9000,
                                                            blockSize, query, readsAfterError);
                ASSERT_EQ(outcome.Summary, reference.Summary)
                    << "error after " << delivered.size() << " bytes, query [" << query
                    << "], blocks of " << blockSize;
                ASSERT_EQ(outcome.Shown, reference.Shown);
                ASSERT_EQ(readsAfterError, 0);
            }
        }
    }
}

std::string Lines(const char* folder, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += "00000001 c:\\" + std::string(folder) + "\\" + std::to_string(i) + "\r\n";
    return bytes;
}

enum class WhileRead { kMovedAside, kRemoved };

TEST(IndexReading, ABuildCanMoveOrRemoveTheIndexWhileASearchReadsIt) {
    // The search then reads the old index to its end, and the build can put
    // its new one in its place.
    const std::string old = Lines("old", 20000);
    const std::string fresh = Lines("new", 10);
    for (const WhileRead way : {WhileRead::kMovedAside, WhileRead::kRemoved}) {
        const char* name = way == WhileRead::kMovedAside ? "moved aside" : "removed";
        TempIndex index, next, aside;
        index.Write(old);
        next.Write(fresh);
        IndexReader reader;
        ASSERT_TRUE(reader.Open(index.c_str(), 4096));
        IndexBlock block;
        ASSERT_TRUE(reader.NextBlock(block));
        std::string read(block.Data, block.Size);
        if (way == WhileRead::kMovedAside) {
            ASSERT_EQ(std::rename(index.c_str(), aside.c_str()), 0) << name;
            EXPECT_EQ(std::rename(next.c_str(), index.c_str()), 0) << name;
        } else {
            ASSERT_EQ(std::remove(index.c_str()), 0) << name;
        }
        while (reader.NextBlock(block)) read.append(block.Data, block.Size);
        EXPECT_TRUE(read == old) << name << ": " << read.size() << " bytes read of " << old.size();
        reader.Close();
        if (way == WhileRead::kMovedAside) {
            IndexReader again;
            ASSERT_TRUE(again.Open(index.c_str()));
            ASSERT_TRUE(again.NextBlock(block));
            EXPECT_EQ(std::string(block.Data, block.Size), fresh) << name;
        }
    }
}

// Writes Smaller over the index it searches once the first match is shown,
// as a copy of a smaller index over the one being searched does.
class OverwritingView : public RecordingView {
public:
    OverwritingView(const TempIndex& index, std::string smaller)
        : Index(index), Smaller(std::move(smaller)) {}

    void AddFoundEntry(const char* shown, const char* recorded) override {
        RecordingView::AddFoundEntry(shown, recorded);
        if (Shown.size() == 1) Index.Write(Smaller);
    }

private:
    const TempIndex& Index;
    const std::string Smaller;
};

TEST(IndexReading, AFileWrittenOverWithASmallerOneEndsTheSearchAsAtItsEnd) {
    // The search finds what it had read before the file shrank, as a search
    // over a file of just those lines would, and ends.
    const int lines = 200000;
    const std::string old = Lines("old", lines);
    for (const std::string& smaller : {Lines("new", 10), std::string()}) {
        TempIndex index;
        index.Write(old);
        memset(QueryText, 0, sizeof QueryText);
        strcpy(QueryText, "777");
        OverwritingView view(index, smaller);
        RunSearch(view, kTypeAll, kSizeAny, kDefaultResultLimit, index.c_str());
        ASSERT_FALSE(view.Shown.empty());
        int results = 0, total = 0;
        ASSERT_EQ(sscanf(view.Status.c_str(), kSummaryFormat, &results, &total), 2) << view.Status;
        ASSERT_GT(total, 0);
        EXPECT_LT(total, lines) << "the whole old file was read";
        // The last line read may end inside the old file's line of that number.
        const size_t lastLineStart = Lines("old", total - 1).size();
        const size_t lastLineEnd = Lines("old", total).size();
        bool sameAsAFile = false;
        for (size_t end = lastLineEnd; end > lastLineStart && !sameAsAFile; --end) {
            const Outcome asFile = SearchFile(old.substr(0, end), "777");
            sameAsAFile = asFile.Shown == view.Shown && asFile.Summary == view.Status;
        }
        EXPECT_TRUE(sameAsAFile) << smaller.size() << " bytes written over; " << view.Status;
    }
}

}  // namespace
