// A walk of a whole tree with what the window would see along the way: the
// progress record at each folder's turn and after each entry, and the lines.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "index/index_writer.h"
#include "indexer/index_progress.h"
#include "indexer/walk.h"

struct ProgressSample {
    int32_t Entries, ReadPos, QueueLength, Percent;
    std::string Status;
    bool operator==(const ProgressSample& o) const {
        return Entries == o.Entries && ReadPos == o.ReadPos && QueueLength == o.QueueLength &&
               Percent == o.Percent && Status == o.Status;
    }
};

inline std::ostream& operator<<(std::ostream& out, const ProgressSample& s) {
    return out << s.Entries << " / " << s.ReadPos << " / " << s.QueueLength << ", " << s.Percent
               << "%, \"" << s.Status << "\"";
}

// The record as the window reads it, the whole status text.
inline ProgressSample SampleProgress() {
    char status[kStatusLineSize];
    IndexProgress.StatusLine.CopyTo(status, sizeof status);
    return {IndexProgress.EntryCount, IndexProgress.ReadPos, IndexProgress.QueueLength,
            IndexProgress.Percent, status};
}

struct WalkRecord {
    std::string Index;  // the bytes written
    std::vector<ProgressSample> Progress;
};

// Walks root into a new file at indexPath (removed afterwards).
inline WalkRecord RecordWalk(const std::string& root, const std::string& indexPath,
                             FolderWalk::ReadAhead readAhead) {
    WalkRecord record;
    ResetIndexProgress();
    IndexWriter stream;
    EXPECT_TRUE(stream.Open(indexPath.c_str())) << indexPath;
    {
        FolderWalk walk(stream, readAhead);
        auto sample = [&record] { record.Progress.push_back(SampleProgress()); };
        walk.BeforeFolder = sample;
        walk.AfterEntry = sample;
        walk.WalkTree(root.c_str());
    }
    EXPECT_TRUE(stream.Close());
    std::ifstream in(indexPath, std::ios::binary);
    record.Index.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::remove(indexPath.c_str());
    return record;
}

// The read-ahead changes nothing a user or the window can see.
inline void ExpectReadAheadChangesNothing(const std::string& root, const std::string& indexPath) {
    const WalkRecord one = RecordWalk(root, indexPath, FolderWalk::kNoReadAhead);
    const WalkRecord two = RecordWalk(root, indexPath, FolderWalk::kReadAhead);
    EXPECT_GT(one.Progress.size(), 100u);
    EXPECT_TRUE(one.Index == two.Index) << "the index differs";
    EXPECT_TRUE(one.Progress == two.Progress) << "the progress differs";
}
