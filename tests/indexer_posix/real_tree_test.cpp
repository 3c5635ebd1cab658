// Builds over real trees: breadth-first order, odd names, link loops.
#include <unistd.h>

#include "platform/private_file.h"
#include "tests/indexer_posix/tree_build.h"
#include "tests/support/hooked_listing.h"
#include "tests/support/walk_record.h"

namespace {

// Each test lays out a tree in a temporary folder, builds an index of it on a worker thread and
// checks the index lines against the file system's own listing.
class RealTreeTest : public ::testing::Test {
protected:
    // Folders are made first so every file's parent exists when it is written; each file holds its
    // own relative name, so sizes differ.
    void Make(std::initializer_list<const char*> files,
              std::initializer_list<const char*> folders) {
        for (const char* f : folders) fs::create_directories(Tree / f);
        for (const char* f : files) WriteWhole(Tree / f, f);
    }
    // Returns the index paths in file order, and fails the test if the build reports anything but
    // kBuildOk.
    std::vector<std::string> Build() {
        BuildOnWorker(Tree.Text(), Out / "index.txt");
        EXPECT_EQ(IndexProgress.Failure, kBuildOk);
        return IndexPaths(Out / "index.txt");
    }
    // Every path under the tree, as the index spells it.
    std::set<std::string> Expected() {
        std::set<std::string> all;
        // With default options the iterator does not descend through directory links, so a link is
        // listed once and its target's contents are not repeated under it.
        for (auto it = fs::recursive_directory_iterator(Tree.Path); it != fs::end(it); ++it) {
            all.insert(Marked(it->path().string()));
        }
        return all;
    }

    TempFolder Tree, Out;
};

TEST_F(RealTreeTest, BreadthFirstAcrossDepths) {
    // Fifteen entries: six files and nine folders (a, a/b, a/b/c, a/b/empty, x, x/y, x/y/z,
    // x/y/z/w, empty).
    Make({"top.txt", "a/one", "a/b/two", "a/b/c/three", "x/y/z/w/four", "x/five"},
         {"a/b/c", "x/y/z/w", "empty", "a/b/empty"});
    std::vector<std::string> paths = Build();
    ExpectNoRepeats(paths);
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), Expected());
    for (size_t i = 1; i < paths.size(); ++i) {
        // Depth counts '/' and every path shares the root prefix, so non-decreasing depth means
        // each level comes before any deeper one, e.g. top.txt before a/one.
        EXPECT_LE(Depth(paths[i - 1]), Depth(paths[i])) << paths[i - 1] << " before " << paths[i];
    }
    // A folder's own line comes before those of its contents.
    for (size_t i = 0; i < paths.size(); ++i) {
        size_t cut = paths[i].rfind('/');
        std::string parent = paths[i].substr(0, cut);
        if (parent == Marked(Tree.Text())) continue;
        auto at = std::find(paths.begin(), paths.end(), parent);
        ASSERT_NE(at, paths.end());
        EXPECT_LT(static_cast<size_t>(at - paths.begin()), i);
    }
    EXPECT_EQ(IndexProgress.EntryCount, static_cast<int32_t>(paths.size()));
    // Both counters equal the nine folders under the root.
    EXPECT_EQ(IndexProgress.QueueLength, 9);
    EXPECT_EQ(IndexProgress.ReadPos, 9);
}

TEST_F(RealTreeTest, SpacesHiddenAndDotNames) {
    Make({" My Files /Read  Me.txt", ".hidden", "...", ".. x", ".dots/.inner"},
         {" My Files ", ".dots", "e m p t y"});
    std::vector<std::string> paths = Build();
    std::set<std::string> got(paths.begin(), paths.end());
    EXPECT_EQ(got, Expected());
    EXPECT_EQ(got.count(Marked(Tree.Text()) + "/?My?Files?/Read??Me.txt"), 1u);
    EXPECT_EQ(got.count(Marked(Tree.Text()) + "/..."), 1u);
    EXPECT_EQ(got.count(Marked(Tree.Text()) + "/.dots/.inner"), 1u);
    // Names such as "..." and ".. x" are listed, but a listing's own "." and ".." entries never
    // become part of a path.
    for (const std::string& p : paths) {
        EXPECT_EQ(p.find("/./"), std::string::npos);
        EXPECT_NE(p.substr(p.size() - 2), "/.");
        EXPECT_NE(p.substr(p.size() - 3), "/..");
    }
}

TEST_F(RealTreeTest, SizesAndFolderLines) {
    WriteWhole(Tree / "five", "12345");
    fs::create_directory(Tree / "dir");
    BuildOnWorker(Tree.Text(), Out / "index.txt");
    std::vector<std::string> lines = IndexLines(Out / "index.txt");
    // Sorted because the two root entries come in the listing's order; each line is an eight-digit
    // zero-padded size, a space and the path, with 0 for a folder.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"00000000 " + Marked(Tree.Text()) + "/dir",
                                               "00000005 " + Marked(Tree.Text()) + "/five"}));
}

TEST_F(RealTreeTest, LinkLoopsEnd) {
    Make({"a/file"}, {"a/b"});
    // Each link leads back to an ancestor: self to the root, up to a, root to the tree's absolute
    // path.
    fs::create_directory_symlink(".", Tree / "self");
    fs::create_directory_symlink("..", Tree / "a/b/up");
    fs::create_directory_symlink(Tree.Path, Tree / "a/root");
    std::vector<std::string> paths = Build();
    ExpectNoRepeats(paths);
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), Expected());
    // Six lines: a, a/b, a/file and the three links.
    EXPECT_EQ(paths.size(), 6u) << "the three links have lines, their targets none";
}

TEST_F(RealTreeTest, TheRootDriveIsNamedByTheEmptyText) {
    Make({"usr/bin/env", "etc"}, {"usr/bin"});
    HookedListing listing;
    listing.Root = Tree.Text();  // stands in for the file system's root
    // The claim is taken by hand, as BuildOnWorker does, because BuildIndexInto is called directly
    // with only the index path.
    ASSERT_TRUE(IndexBuilds().Claim());
    std::thread worker([this] { BuildIndexInto((Out / "index.txt").c_str()); });
    worker.join();
    std::vector<std::string> paths = IndexPaths(Out / "index.txt");
    ASSERT_EQ(paths.size(), 4u);
    // Paths begin with "/" and no root prefix; only the two depth-one entries need sorting, as
    // breadth-first order already puts /usr/bin before /usr/bin/env.
    std::sort(paths.begin(), paths.begin() + 2);  // the root's own order is the disk's
    EXPECT_EQ(paths, (std::vector<std::string>{"/etc", "/usr", "/usr/bin", "/usr/bin/env"}));
}

// An index kept inside the tree it lists: the index is listed as the walk
// finds it, the build's own file and another live build's never; files that
// only look like them are.
TEST_F(RealTreeTest, NoBuildsOwnFileIsListed) {
    // The two tmp names look like a build's own files but are not, so both are expected in every
    // listing.
    Make({"a/one", "a/index.txt.notes.tmp", "a/other.txt.1-1.tmp"}, {"a"});
    const fs::path root = fs::canonical(Tree.Path);
    const fs::path index = root / "a" / "index.txt";
    PrivateFile otherBuild;
    ASSERT_TRUE(otherBuild.Create((root / "a" / "index.txt.4242-1.tmp").string()));
    auto listed = [&] {
        BuildOnWorker(root.string(), index);
        EXPECT_EQ(IndexProgress.Failure, kBuildOk);
        const std::vector<std::string> paths = IndexPaths(index);
        return std::set<std::string>(paths.begin(), paths.end());
    };
    std::set<std::string> expected;
    for (const char* name : {"a", "a/one", "a/index.txt.notes.tmp", "a/other.txt.1-1.tmp"})
        expected.insert(Marked((root / name).string()));
    EXPECT_EQ(listed(), expected) << "a first build: no index yet";
    // The second build walks after the first left index.txt in the tree, so it is listed; this
    // build's own temporary file still is not.
    expected.insert(Marked(index.string()));
    EXPECT_EQ(listed(), expected) << "the next finds the first";
    EXPECT_TRUE(fs::exists(root / "a" / "index.txt.4242-1.tmp")) << "a live build's file stays";
}

// The read-ahead changes nothing: the lines, and the progress record as the
// window would sample it at each folder's turn and after each entry.
TEST_F(RealTreeTest, ReadAheadGivesTheLinesAndProgressOfOneThread) {
    // Starts at 17 for the top folders "f 0" to "f 16".
    size_t made = 17;
    for (int f = 0; f < 300; ++f) {
        const fs::path folder = Tree / ("f " + std::to_string(f % 17)) / ("g " + std::to_string(f));
        fs::create_directories(folder / "h");
        for (int i = 0; i < f % 23; ++i) WriteWhole(folder / ("x" + std::to_string(i)), "abc");
        // Each turn adds "g f", its "h" and f % 23 files: f = 30 adds 2 + 7 = 9.
        made += 2 + f % 23;
    }
    ExpectReadAheadChangesNothing(Tree.Text(), (Out / "index").string());
    EXPECT_EQ(RecordWalk(Tree.Text(), (Out / "index").string(), FolderWalk::kReadAhead)
                  .Progress.back()
                  .Entries,
              static_cast<int32_t>(made));
}

}  // namespace
