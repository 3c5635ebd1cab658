// The folder queue: order, one listing per folder whoever lists it, and a cap
// on how far ahead the listings run.
#include "indexer/folder_queue.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "tests/support/fake_listing.h"
#include "tests/support/test_files.h"

namespace {

using F = FakeListing;

std::vector<QueuedFolder> Named(int first, int count) {
    std::vector<QueuedFolder> folders;
    for (int i = first; i < first + count; ++i) folders.push_back({"f" + std::to_string(i), ""});
    return folders;
}

TEST(FolderQueue, TakesInOrderWithEachFoldersOwnListing) {
    FakeListing listing;
    for (int i = 0; i < 50; ++i) {
        listing.Folders["f" + std::to_string(i)] = {{F::File("in " + std::to_string(i))}};
    }
    FolderQueue queue;
    std::thread ahead([&] { queue.ListAhead(); });
    std::vector<QueuedFolder> found = Named(0, 30);
    queue.Append(found);
    EXPECT_TRUE(found.empty());
    std::unique_ptr<FolderListing> listed;
    QueuedFolder folder;
    for (int i = 0; i < 50; ++i) {
        if (i == 10) {
            std::vector<QueuedFolder> more = Named(30, 20);
            queue.Append(more);
        }
        ASSERT_TRUE(queue.TakeNext(folder, listed));
        EXPECT_EQ(folder.Recorded, "f" + std::to_string(i));
        ASSERT_TRUE(listed->Started);
        ASSERT_EQ(listed->Entries.size(), 1u);
        EXPECT_EQ(listed->Name(listed->Entries[0]), "in " + std::to_string(i));
    }
    EXPECT_FALSE(queue.TakeNext(folder, listed));
    EXPECT_EQ(queue.Waiting(), 0u);
    queue.Stop();
    ahead.join();
    // Each folder asked for once, whichever thread listed it.
    const std::vector<std::string> asked = listing.Patterns();
    EXPECT_EQ(asked.size(), 50u);
    EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()).size(), 50u);
}

TEST(FolderQueue, ListsByTheDiskPathAndKeepsTheRecordedOne) {
    FakeListing listing;
    listing.Folders["on disk"] = {{F::File("x")}};
    FolderQueue queue;
    std::vector<QueuedFolder> found = {{"recorded", "on disk"}, {"plain", ""}};
    queue.Append(found);
    std::unique_ptr<FolderListing> listed;
    QueuedFolder folder;
    ASSERT_TRUE(queue.TakeNext(folder, listed));
    EXPECT_EQ(folder.Recorded, "recorded");
    EXPECT_EQ(folder.DiskPath(), "on disk");
    EXPECT_TRUE(listed->Started);
    ASSERT_TRUE(queue.TakeNext(folder, listed));
    EXPECT_FALSE(listed->Started) << "\"plain\" cannot be listed";
}

TEST(FolderQueue, TheReadAheadStopsAtItsCap) {
    FakeListing listing;
    const int folders = static_cast<int>(FolderQueue::kAheadFolders) + 500;
    for (int i = 0; i < folders; ++i) listing.Folders["f" + std::to_string(i)] = {{F::File("x")}};
    FolderQueue queue;
    std::vector<QueuedFolder> found = Named(0, folders);
    queue.Append(found);
    std::thread ahead([&] { queue.ListAhead(); });
    // Nobody takes: the read-ahead lists up to its cap and waits there.
    while (listing.Patterns().size() < FolderQueue::kAheadFolders) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(listing.Patterns().size(), FolderQueue::kAheadFolders);
    std::unique_ptr<FolderListing> listed;
    QueuedFolder folder;
    for (int i = 0; i < folders; ++i) {
        ASSERT_TRUE(queue.TakeNext(folder, listed));
        ASSERT_EQ(folder.Recorded, "f" + std::to_string(i));
    }
    queue.Stop();
    ahead.join();
    EXPECT_EQ(listing.Patterns().size(), static_cast<size_t>(folders));
}

TEST(FolderQueue, StopEndsTheReadAheadWithFoldersStillWaiting) {
    FakeListing listing;
    FolderQueue queue;
    std::thread ahead([&] { queue.ListAhead(); });
    queue.Stop();
    ahead.join();
    std::vector<QueuedFolder> found = Named(0, 3);
    queue.Append(found);
    EXPECT_EQ(queue.Waiting(), 3u);
}

}  // namespace
