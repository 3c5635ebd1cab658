// Processes that end during a build, are killed during one, or build in one
// folder together: the index is always one build's whole output, or the
// earlier one, or none where there was none; no temporary file outlives the
// next build.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>
#include <thread>

#include "indexer/build_job.h"
#include "tests/indexer_posix/probe_path.h"
#include "tests/indexer_posix/tree_build.h"

namespace {

const std::string kOldIndex = "0000002a /the?earlier?index\r\n";

struct Outcome {
    int Status;  // the exit code, or -1 when a signal ended it
    std::string Output;
    int Signal = 0;  // the signal that ended it, if one did
};

// How a process ended, for the output.
std::string Ending(const Outcome& outcome) {
    if (outcome.Signal != 0)
        return "signal " + std::to_string(outcome.Signal) + " (" + strsignal(outcome.Signal) + ")";
    return "exit status " + std::to_string(outcome.Status);
}

// The probe's command line, made before the fork so that the child only execs.
std::vector<char*> ProbeArgv(const std::vector<std::string>& args) {
    std::vector<char*> argv = {const_cast<char*>(kBuildProbe)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Runs the probe without a shell, so no path needs quoting, and keeps its output.
Outcome Probe(const std::vector<std::string>& args) {
    Outcome outcome{-1, ""};
    int out[2];
    if (pipe(out) != 0) return outcome;
    std::vector<char*> argv = ProbeArgv(args);
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        if (dup2(out[1], STDOUT_FILENO) < 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    char chunk[256];
    ssize_t got;
    while ((got = read(out[0], chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) outcome.Output.append(chunk, static_cast<size_t>(got));
    }
    close(out[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return outcome;
    outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

pid_t StartProbe(const std::vector<std::string>& args) {
    std::vector<char*> argv = ProbeArgv(args);
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

int Finish(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) {
        if (IsTemporaryIndexName(item.path().filename(), "index.txt")) {
            names.push_back(item.path().filename());
        }
    }
    return names;
}

class ProcessEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A thousand folders: at a millisecond each, a build takes a second.
        for (int f = 0; f < 1000; ++f) {
            const fs::path folder = Tree / ("folder " + std::to_string(f));
            fs::create_directories(folder);
            for (int i = 0; i < 3; ++i) WriteWhole(folder / ("file " + std::to_string(i)), "x");
        }
    }
    TempFolder Tree, Out;
    fs::path Index = Out / "index.txt";
};

// A dropped build may still finish while its process ends (slowly, under a
// sanitizer): then its index is whole; never is it a part of one.
bool WholeOrKept(const fs::path& index, const std::string& old) {
    const std::string bytes = ReadWhole(index);
    return bytes == old || IndexLines(index).size() == 4000u;
}

TEST_F(ProcessEndTest, QuittingDuringABuildKeepsTheEarlierIndexByteForByte) {
    int crashes = 0, midway = 0;
    for (const char* mode : {"quit", "drop"}) {
        const bool quit = std::string(mode) == "quit";
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(round));
            WriteWhole(Index, kOldIndex);
            const Outcome outcome = Probe({mode, Tree.Text(), Index.string(), "300"});
            midway += outcome.Output.find("midway") != std::string::npos;
            if (quit) {
                crashes += outcome.Status != 0;
                EXPECT_EQ(outcome.Status, 0) << outcome.Output;
                EXPECT_EQ(ReadWhole(Index), kOldIndex);
                EXPECT_EQ(Temporaries(Out.Path), std::vector<std::string>())
                    << "a build that stops removes its file";
            } else {
                // A dropped build is judged by the index it leaves, not by how
                // its process ended: ThreadSanitizer, for one, gives a process
                // that exits before the worker has joined its finished
                // read-ahead thread status 66, reporting that thread as leaked.
                if (outcome.Status != 0)
                    std::printf("drop %d ended with %s\n", round, Ending(outcome).c_str());
                EXPECT_TRUE(WholeOrKept(Index, kOldIndex));
            }
        }
    }
    EXPECT_EQ(crashes, 0) << "every quit exits 0";
    EXPECT_EQ(midway, 20) << "every quit landed during a build";
    // What dropped builds left, the next build removes.
    const Outcome built = Probe({"build", Tree.Text(), Index.string()});
    EXPECT_EQ(built.Status, 0) << built.Output;
    EXPECT_EQ(IndexLines(Index).size(), 4000u);
    EXPECT_EQ(Temporaries(Out.Path), std::vector<std::string>());
}

TEST_F(ProcessEndTest, QuittingTheFirstBuildLeavesNoIndex) {
    for (const char* mode : {"quit", "drop"}) {
        SCOPED_TRACE(mode);
        const Outcome outcome = Probe({mode, Tree.Text(), Index.string(), "300"});
        EXPECT_NE(outcome.Output.find("midway"), std::string::npos);
        if (std::string(mode) == "quit") {
            EXPECT_EQ(outcome.Status, 0) << outcome.Output;
            EXPECT_FALSE(fs::exists(Index)) << "the next start builds again";
        } else {
            if (outcome.Status != 0) std::printf("drop ended with %s\n", Ending(outcome).c_str());
            if (fs::exists(Index))
                EXPECT_EQ(IndexLines(Index).size(), 4000u) << "a first index is whole or none";
        }
        fs::remove(Index);
    }
}

TEST_F(ProcessEndTest, AKilledBuildsFileIsGoneAfterTheNextBuild) {
    WriteWhole(Index, kOldIndex);
    // Held midway until killed, once its file holds lines.
    const pid_t child = StartProbe({"hold", Tree.Text(), Index.string(), "300"});
    for (;;) {
        const std::vector<std::string> files = Temporaries(Out.Path);
        if (!files.empty() && fs::file_size(Out / files[0]) > 0) break;
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the held build ended by itself";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, SIGKILL);
    EXPECT_EQ(Finish(child), -1);
    EXPECT_EQ(Temporaries(Out.Path).size(), 1u) << "the killed build's file";
    EXPECT_EQ(ReadWhole(Index), kOldIndex);
    const Outcome built = Probe({"build", Tree.Text(), Index.string()});
    EXPECT_EQ(built.Status, 0) << built.Output;
    EXPECT_EQ(Temporaries(Out.Path), std::vector<std::string>());
    EXPECT_EQ(IndexLines(Index).size(), 4000u);
}

TEST_F(ProcessEndTest, TwoProcessesBuildingInOneFolderLeaveOneWholeIndex) {
    const fs::path churn = Tree / "churn";
    fs::create_directory(churn);
    std::atomic<bool> stop{false};
    // Files come and go while both build.
    std::thread changer([&] {
        for (int i = 0; !stop; ++i) {
            WriteWhole(churn / ("new " + std::to_string(i % 50)), "y");
            std::error_code ignored;
            fs::remove(churn / ("new " + std::to_string((i + 25) % 50)), ignored);
        }
    });
    int wellFormed = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const pid_t first = StartProbe({"build", Tree.Text(), Index.string()});
        const pid_t second = StartProbe({"build", Tree.Text(), Index.string()});
        EXPECT_EQ(Finish(first), 0);
        EXPECT_EQ(Finish(second), 0);
        const std::vector<std::string> lines = IndexLines(Index);
        const std::regex form("[0-9a-f]{8} /[^ \\r\\n]*");
        std::set<std::string> paths;
        bool good = true;
        for (const std::string& line : lines) {
            good &= std::regex_match(line, form);
            good &= paths.insert(line.substr(9)).second;
        }
        EXPECT_TRUE(good) << "a broken or repeated line";
        for (int f = 0; f < 1000; f += 97) {
            const std::string folder = Marked(Tree.Text()) + "/folder?" + std::to_string(f);
            EXPECT_EQ(paths.count(folder), 1u) << folder;
            EXPECT_EQ(paths.count(folder + "/file?2"), 1u) << folder;
        }
        EXPECT_GE(lines.size(), 4001u);
        wellFormed += good;
        EXPECT_EQ(Temporaries(Out.Path), std::vector<std::string>());
    }
    stop = true;
    changer.join();
    EXPECT_EQ(wellFormed, 3);
}

}  // namespace
