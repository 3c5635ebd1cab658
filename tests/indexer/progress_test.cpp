// Percent, the status text and its limits.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "indexer/index_progress.h"
#include "indexer/walk.h"

namespace {

TEST(ProgressPercent, RoundsEachStepToDouble) {
    struct Case {
        int32_t ReadPos, QueueLength, Percent;
    };
    const Case cases[] = {
        {0, 0, 0},  {1, 2, 50},    {2, 3, 66},  {29, 100, 28},         {5, 5, 100}, {0, 7, 0},
        {1, 3, 33}, {57, 100, 56}, {1, 1, 100}, {999999, 1000000, 99}, {7, 10, 70}};
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressPercent(c.ReadPos, c.QueueLength), c.Percent)
            << c.ReadPos << " of " << c.QueueLength;
    }
}

TEST(StatusText, FormatsCountersAndPath) {
    char out[kStatusLineSize];
    const std::string path = "c:\\WINDOWS\\system32";
    size_t length = FormatStatusText(6, 2, 3, path.data(), path.size(), out);
    EXPECT_EQ(std::string(out, length), "[6: 2/3] c:\\WINDOWS\\system32");
    length = FormatStatusText(2147483647, 0, 1000000, "x", 1, out);
    EXPECT_EQ(std::string(out), "[2147483647: 0/1000000] x");
    EXPECT_EQ(length, std::string(out).size());
}

TEST(StatusText, KeepsTheLatestNumbersWithTheLatestPath) {
    StatusText text;
    char out[kStatusLineSize];
    EXPECT_EQ(text.CopyTo(out, sizeof out), 0u) << "empty before the first entry";
    text.Publish(1, 0, 0, "c:\\*", 4);
    EXPECT_EQ(std::string(out, text.CopyTo(out, sizeof out)), "[1: 0/0] c:\\*");
    text.Publish(2, 0, 1);
    EXPECT_EQ(std::string(out, text.CopyTo(out, sizeof out)), "[2: 0/1] c:\\*");
    text.Publish(3, 0, 2, "c:\\WINDOWS", 10);
    EXPECT_EQ(std::string(out, text.CopyTo(out, sizeof out)), "[3: 0/2] c:\\WINDOWS");
    text.Clear();
    EXPECT_EQ(text.CopyTo(out, sizeof out), 0u);
    EXPECT_EQ(out[0], '\0');
}

TEST(StatusText, LongTextsAreCutToFit) {
    char out[kStatusLineSize + 8];
    const std::string path(600, 'p');
    size_t length = FormatStatusText(1, 2, 3, path.data(), path.size(), out);
    EXPECT_EQ(length, kStatusLineSize - 1);
    EXPECT_EQ(std::string(out), "[1: 2/3] " + std::string(kStatusLineSize - 1 - 9, 'p'));

    StatusText text;
    text.Publish(1, 2, 3, path.data(), path.size());
    EXPECT_EQ(text.CopyTo(out, sizeof out), kStatusLineSize - 1);
    EXPECT_EQ(std::string(out), "[1: 2/3] " + std::string(kStatusLineSize - 1 - 9, 'p'));
    EXPECT_EQ(text.CopyTo(out, sizeof out, 80), 80u) << "the window shows 80 characters";
    EXPECT_EQ(std::string(out), "[1: 2/3] " + std::string(80 - 9, 'p'));
    EXPECT_EQ(text.CopyTo(out, 10), 9u) << "never more than the buffer takes";
}

// A reader never sees the numbers of one entry with the path of another.
TEST(StatusText, AReaderSeesOneWholeEntryWhileTheWriterGoesOn) {
    StatusText text;
    std::atomic<bool> done{false};
    text.Publish(0, 0, 0, "c:\\folder 0", 11);
    std::thread writer([&] {
        char path[32];
        for (int32_t i = 1; i <= 200000; ++i) {
            if (i % 7 == 0) {
                const int length = std::snprintf(path, sizeof path, "c:\\folder %d", i);
                text.Publish(i, i, i, path, static_cast<size_t>(length));
            } else {
                text.Publish(i, i, i);
            }
        }
        done = true;
    });
    int checked = 0;
    while (!done || checked == 0) {
        char out[kStatusLineSize];
        const std::string copy(out, text.CopyTo(out, sizeof out));
        if (copy.empty()) continue;
        int entries, readPos, queueLength, folder;
        ASSERT_EQ(std::sscanf(copy.c_str(), "[%d: %d/%d] c:\\folder %d", &entries, &readPos,
                              &queueLength, &folder),
                  4)
            << copy;
        ASSERT_EQ(entries, readPos);
        ASSERT_EQ(entries, queueLength);
        ASSERT_EQ(folder, entries - entries % 7) << copy;
        ++checked;
    }
    writer.join();
}

}  // namespace
