/*
 * Tests the framework's service functions: message boxes, shell open, socket startup and worker
 * threads, each reached through a replaceable seam. Message boxes are checked through
 * RecordedServices. Shell requests and socket calls are checked through fakes installed with
 * SetShellExecuteSeam and SetSocketsSeam. Worker threads are checked with a real thread and with a
 * failing start seam. Each test that installs a seam passes nullptr afterwards, and the final
 * sockets test relies on that to reach the system's own startup.
 */
#include "framework/services.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "framework/test_seams.h"
#include "tests/framework/test_resource.h"
#include "tests/support/shell_request.h"
#include "tests/support/test_app.h"

TEST(MessageBoxSeam, RecordsOneOkBoxWithTheExclamationAndTheAppName) {
    RecordedServices services;
    EXPECT_EQ(ShowMessageBox("Something went wrong."), IDOK);
    // A string resource goes through the same path as literal text, with the same caption and box
    // type.
    EXPECT_EQ(ShowResourceMessage(IDS_TEST_TEXT), IDOK);
    ASSERT_EQ(RecordedServices::Messages.size(), 2u);
    for (const ShownMessage& shown : RecordedServices::Messages) {
        EXPECT_EQ(shown.Caption, "framework_tests");
        EXPECT_EQ(shown.Type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(RecordedServices::Messages[0].Text, "Something went wrong.");
    EXPECT_EQ(RecordedServices::Messages[1].Text, "A test string.");
}

namespace {

// Filled by RecordShell while its seam is installed. It lives beyond any one test, so the test
// clears it first.
std::vector<ShellRequest> ShellRequests;

// A null verb or file is stored as "(none)", and only the presence of parameters and directory is
// kept. Returning 33 lets the test see the result passed straight through.
INT_PTR RecordShell(HWND owner, const char* verb, const char* file, const char* parameters,
                    const char* directory, int show) {
    ShellRequests.push_back({owner, verb ? verb : "(none)", file ? file : "(none)",
                             parameters != nullptr, directory != nullptr, show});
    return 33;
}

}  // namespace

TEST(ShellSeam, OpenIsOneRequestWithoutOwnerParametersOrDirectory) {
    ShellRequests.clear();
    SetShellExecuteSeam(&RecordShell);
    EXPECT_EQ(ShellOpen("c:\\dir\\sub"), 33);
    EXPECT_EQ(ShellOpen(""), 33);
    SetShellExecuteSeam(nullptr);
    ASSERT_EQ(ShellRequests.size(), 2u);
    const ShellRequest& request = ShellRequests[0];
    EXPECT_EQ(request.Owner, nullptr);
    EXPECT_EQ(request.Verb, "open");
    EXPECT_EQ(request.File, "c:\\dir\\sub");
    EXPECT_FALSE(request.HasParameters);
    EXPECT_FALSE(request.HasDirectory);
    EXPECT_EQ(request.Show, SW_SHOWNORMAL);
    EXPECT_EQ(ShellRequests[1].File, "") << "an empty file argument is passed on as it is";
}

namespace {

// One startup outcome: what the fake returns and grants, whether StartSockets should report
// success, and how many cleanups should follow.
struct SocketsCase {
    const char* Name;
    int StartupResult;
    WORD Granted;
    bool Started;
    int Cleanups;
};

void PrintTo(const SocketsCase& c, std::ostream* out) {
    *out << c.Name;
}

// Static members let the plain function pointers in SocketsApi reach the fake's state. The granted
// version is written only when startup returns 0.
struct FakeSockets {
    static inline int StartupResult = 0;
    static inline WORD Granted = 0;
    static inline WORD Requested = 0;
    static inline int Startups = 0;
    static inline int Cleanups = 0;
    static int Startup(WORD requested, WORD* granted) {
        ++Startups;
        Requested = requested;
        if (StartupResult == 0) *granted = Granted;
        return StartupResult;
    }
    static int Cleanup() {
        ++Cleanups;
        return 0;
    }
};

class SocketsTest : public ::testing::TestWithParam<SocketsCase> {};

}  // namespace

TEST_P(SocketsTest, StartsOnlyWithVersionOnePointOneExactly) {
    const SocketsCase& c = GetParam();
    FakeSockets::StartupResult = c.StartupResult;
    FakeSockets::Granted = c.Granted;
    FakeSockets::Startups = 0;
    FakeSockets::Cleanups = 0;
    const SocketsApi fake{&FakeSockets::Startup, &FakeSockets::Cleanup};
    SetSocketsSeam(&fake);
    EXPECT_EQ(StartSockets(), c.Started);
    SetSocketsSeam(nullptr);
    EXPECT_EQ(FakeSockets::Startups, 1);
    // 0x0101 is MAKEWORD(1, 1), so version 1.1 is requested in every case.
    EXPECT_EQ(FakeSockets::Requested, 0x0101);
    EXPECT_EQ(FakeSockets::Cleanups, c.Cleanups);
}

// A successful startup that grants anything other than 1.1 must be undone by exactly one cleanup.
// A failed startup needs none.
INSTANTIATE_TEST_SUITE_P(
    Grants, SocketsTest,
    ::testing::Values(SocketsCase{"Granted11", 0, MAKEWORD(1, 1), true, 0},
                      SocketsCase{"Granted22", 0, MAKEWORD(2, 2), false, 1},
                      SocketsCase{"Granted10", 0, MAKEWORD(1, 0), false, 1},
                      SocketsCase{"Granted21", 0, MAKEWORD(2, 1), false, 1},
                      SocketsCase{"StartupFails", 10092 /* WSAVERNOTSUPPORTED */, 0, false, 0}),
    [](const ::testing::TestParamInfo<SocketsCase>& info) { return std::string(info.param.Name); });

TEST(Sockets, TheSystemsStartUpGrantsOnePointOne) {
    // Runs without a seam, against the system's own startup.
    EXPECT_TRUE(StartSockets());
}

namespace {

// Written by Worker on its own thread. Priority starts at -99 so an unrun worker cannot match
// THREAD_PRIORITY_NORMAL by chance.
struct WorkerSeen {
    HANDLE Finished;
    void* Parameter;
    DWORD ThreadId;
    int Priority;
};

uint32_t Worker(void* parameter) {
    auto* seen = static_cast<WorkerSeen*>(parameter);
    seen->Parameter = parameter;
    seen->ThreadId = GetCurrentThreadId();
    seen->Priority = GetThreadPriority(GetCurrentThread());
    // The event is set last, so every field is written before the test's wait returns and it reads
    // them.
    SetEvent(seen->Finished);
    return 0;
}

}  // namespace

TEST(WorkerThread, RunsTheProcedureOnAThreadOfItsOwnAtNormalPriority) {
    // A manual-reset event that starts unsignalled.
    WorkerSeen seen{CreateEventA(nullptr, TRUE, FALSE, nullptr), nullptr, 0, -99};
    ASSERT_TRUE(StartWorkerThread(&Worker, &seen));
    // The ten-second bound makes a thread that never runs fail the test instead of hanging it.
    ASSERT_EQ(WaitForSingleObject(seen.Finished, 10000), WAIT_OBJECT_0);
    CloseHandle(seen.Finished);
    EXPECT_EQ(seen.Parameter, &seen);
    EXPECT_NE(seen.ThreadId, GetCurrentThreadId());
    EXPECT_EQ(seen.Priority, THREAD_PRIORITY_NORMAL);
}

TEST(WorkerThread, AStartThatFailsIsReported) {
    // The captureless lambda converts to a function pointer. Returning false makes every start
    // fail.
    SetThreadStartSeam([](WorkerProc, void*) { return false; });
    EXPECT_FALSE(StartWorkerThread(&Worker, nullptr));
    SetThreadStartSeam(nullptr);
}
