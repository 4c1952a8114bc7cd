// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>

#include "tests/stub/stub_fixture.h"

namespace stowix {

using namespace stubtest;
using testsupport::FromString;
using testsupport::Exists;
using Action = TRecordingBackend::TAction;

namespace {
std::string ReadText(const std::string& p) {
    if (!Exists(p)) return "";
    auto b = testsupport::ReadFile(p);
    return std::string(b.begin(), b.end());
}

const char kLaunchError[] = "MessageBox Error during launching oxa_s??.exe! Error-Code:_";

// A box's line without its cause line (the part behind the flags).
std::string WithoutCause(const std::string& line) {
    std::size_t bar = 0;
    for (int i = 0; i < 3 && bar != std::string::npos; ++i) bar = line.find('|', bar + 1);
    return line.substr(0, bar);
}
}  // namespace

TEST(SetupLaunch, ChoosesTheProgramToStart) {
    struct Case {
        const char* what;
        bool win32;
        bool has32, has16;
        std::string ran;                    // what the setup log holds
        std::vector<std::string> boxes;
    } cases[] = {
        {"32-bit system, both present", true, true, true, "oxa_s32.exe ran\n", {}},
        {"32-bit system, only 16-bit", true, false, true, "oxa_s16.exe ran\n", {}},
        {"32-bit system, neither", true, false, false, "", {std::string(kLaunchError) + "2|Setup|48"}},
        {"16-bit system, both present", false, true, true, "oxa_s16.exe ran\n", {}},
        {"16-bit system, only 32-bit", false, true, false, "oxa_s32.exe ran\n",
         {"MessageBox Setup needs to run on Win-32. Installation may fail!|Setup|0"}},
        {"16-bit system, neither", false, false, false, "",
         {"MessageBox Setup needs to run on Win-32. Installation may fail!|Setup|0",
          std::string(kLaunchError) + "2|Setup|48"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StubRun run;
        std::vector<FileEntry> files = {{"oxa.txt", FromString("readme")}};
        if (c.has32) files.push_back({"oxa_s32.exe", SetupScript("oxa_s32.exe", run.Log())});
        if (c.has16) files.push_back({"oxa_s16.exe", SetupScript("oxa_s16.exe", run.Log())});
        run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(), MakeArchive(files, 2), FromString("DATA")));
        run.State().Offers32BitInterface = [w = c.win32] { return w; };
        run.Create();
        run.Rec().OnWait(1, Action::Click("Button1"));
        run.RunToEnd();
        EXPECT_EQ(ReadText(run.Log()), c.ran);
        std::vector<std::string> boxes = run.Rec().Lines("MessageBox ");
        for (auto& b : boxes) b = WithoutCause(b);
        EXPECT_EQ(boxes, c.boxes);
        // Clean-up after the launch, whatever it gave: the private folder
        // goes whole.
        EXPECT_TRUE(run.SharedHoldsOnly({}));
        // Arrow cursor before the launch; the application terminates once.
        EXPECT_EQ(run.Rec().Lines("Cursor").back(), "Cursor 0");
        EXPECT_EQ(run.Rec().Lines("Terminate").size(), 1u);
    }
}

TEST(SetupLaunch, ProgramThatCannotStartGivesItsCode) {
    // A setup program that is no program: "not an executable", 11.
    StubRun run;
    run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(),
                               MakeArchive({{"oxa_s32.exe", FromString("MZ not for this system")}}, 0),
                               FromString("DATA")));
    run.Create();
    run.Rec().OnWait(1, Action::Click("Button1"));
    run.RunToEnd();
    // The box says why: the file is neither a program nor a script.
    const auto boxes = run.Rec().Lines("MessageBox ");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(WithoutCause(boxes[0]), std::string(kLaunchError) + "11|Setup|48");
    EXPECT_NE(boxes[0].find("/oxa_s32.exe: the setup program is not executable and has no #! line"), std::string::npos)
        << boxes[0];
    EXPECT_TRUE(run.SharedHoldsOnly({}));
    EXPECT_EQ(run.State().ExitStatus, exit_status::Error);
}

// The program waits at a gate that the test opens only once the stub has
// been seen waiting for it, and then looks for its own files: they must
// still be there. A close request while it runs hides the window, and the
// wait goes on.
TEST(SetupLaunch, WaitsForTheProgramAndDeletesOnlyAfterIt) {
    struct Case {
        const char* what;
        bool closeWhileRunning;
    } cases[] = {
        {"waiting", false},
        {"close box while it runs", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        StubRun run;
        const std::string gate = run.Dir() / "gate";
        const std::string check = "for i in $(seq 2000); do [ -e '" + gate + "' ] && break; sleep 0.005; done; " +
                                  "[ -e \"$(dirname \"$0\")/oxa.txt\" ] && echo files-present >> '" + run.Log() +
                                  "'\n";
        run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(),
                                   MakeArchive({{"oxa.txt", FromString("x")},
                                                {"oxa_s32.exe", SetupScript("oxa_s32.exe", run.Log(), check)}},
                                               2),
                                   FromString("DATA")));
        run.Create();
        run.Rec().RecordMessageProcessing(false);
        run.Rec().OnWait(1, Action::Click("Button1"));
        // Some passes of the wait after the program is seen running: the
        // close request (when asked for), then the gate.
        int runningPasses = 0;
        bool closed = false;
        for (int n = 2; n < 100000; ++n)
            run.Rec().OnProcessMessages(n, Action::Call([&] {
                if (run.State().Processes.GetModuleUsage(32) != 1) return;
                ++runningPasses;
                if (k.closeWhileRunning && !closed) {
                    closed = true;
                    run.Form().CloseRequest();
                }
                if (runningPasses == 5) testsupport::WriteFile(gate, std::string());
            }));
        run.RunToEnd();
        EXPECT_GE(runningPasses, 5);
        EXPECT_EQ(closed, k.closeWhileRunning);
        EXPECT_EQ(ReadText(run.Log()), "files-present\noxa_s32.exe ran\n");
        EXPECT_TRUE(run.SharedHoldsOnly({}));
        if (k.closeWhileRunning)
            EXPECT_GE(run.Rec().Lines("Hide Form1").size(), 1u);
        else
            EXPECT_TRUE(run.Rec().Lines("Hide").size() == 1u);  // only Run's own
    }
}

TEST(SetupLaunch, CloseBoxAndCancelBeforeTheRun) {
    struct Case {
        const char* what;
        Action action;
    } cases[] = {
        {"close box", Action::CloseBox()},
        {"Cancel", Action::Click("Button2")},
        {"Cancel by its letter", Action::PressKey('c')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StubRun run;
        run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(), MakeArchive({}, 0), FromString("DATA")));
        // No run, no private folder: what others left in the shared
        // directory under the run's names stays as it is.
        const std::vector<std::string> planted = {"oxasetup.bat", "oxa.dat", "zdata1.dsk"};
        for (const auto& name : planted) testsupport::WriteFile(run.Temp(name), std::string("old"));
        run.Create();
        run.Rec().OnWait(1, c.action);
        run.RunToEnd();
        EXPECT_TRUE(run.SharedHoldsOnly(planted));
        EXPECT_TRUE(run.Rec().Lines("Cursor").empty());
        EXPECT_EQ(run.Rec().Lines("Terminate").size(), 1u);
        EXPECT_EQ(run.State().ExitStatus, exit_status::Cancelled);
    }
}

TEST(SetupLaunch, ProgramGetsItsFolderArgumentsAndStatus) {
    StubRun run;
    // The program reports its arguments, working directory and environment,
    // then ends with status 7.
    const std::string report = "for a in \"$@\"; do echo \"arg [$a]\"; done >> '" + run.Log() +
                               "'\necho \"pwd $(pwd)\" >> '" + run.Log() + "'\necho \"tmp $TMP $TEMP\" >> '" +
                               run.Log() + "'\necho \"caller $USER_PWD\" >> '" + run.Log() +
                               "'\n[ -e sub/deeper/f.txt ] && echo \"subfolder ok\" >> '" + run.Log() + "'\n";
    run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(),
                               MakeArchive({{"sub\\deeper\\f.txt", FromString("x")},
                                            {"oxa_s32.exe", SetupScript("oxa_s32.exe", run.Log(), report + "exit 7\n")}},
                                           2),
                               FromString("DATA")));
    run.State().SetupArguments = {"two words", "$HOME", "", "; rm -rf /"};
    run.State().CallerDirectory = "/caller/dir";
    run.Create();
    run.Rec().OnWait(1, Action::Click("Button1"));
    std::string folder;
    run.Rec().OnProcessMessages(3, Action::Call([&] { folder = run.State().RunFolder.HostPath(); }));
    run.RunToEnd();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(ReadText(run.Log()), "arg [two words]\narg [$HOME]\narg []\narg [; rm -rf /]\npwd " + folder +
                                       "\ntmp " + folder + " " + folder + "\ncaller /caller/dir\nsubfolder ok\n");
    EXPECT_EQ(run.State().ExitStatus, 7);
    EXPECT_TRUE(run.State().Launched);
    EXPECT_FALSE(Exists(folder));
    EXPECT_TRUE(run.SharedHoldsOnly({}));
}

TEST(SetupLaunch, CloseRequestBeforeTheLaunchStartsNothing) {
    // Closed at the first pass of the copy, in the middle of the expansion,
    // and during the pause: nothing is started, the folder goes.
    struct Case {
        const char* what;
        std::function<bool(StubRun&)> when;
    } cases[] = {
        {"copy", [](StubRun& r) { return r.State().Blob1Copied > 0 && r.State().Blob2Copied == 0; }},
        {"expansion", [](StubRun& r) { return r.State().Blob2Copied > 0 && r.State().Blob1Copied == 24000; }},
        {"pause", [](StubRun& r) { return r.Rec().Lines("Rectangle 23 45 303 60").size() == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StubRun run;
        Bytes big;
        for (int k = 0; k < 3000; ++k) big.insert(big.end(), 10, static_cast<uint8_t>('a' + k % 26));
        run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(),
                                   MakeArchive({{"a.txt", big}, {"b.txt", big},
                                                {"oxa_s32.exe", SetupScript("oxa_s32.exe", run.Log())}},
                                               1),
                                   Bytes(5000, 'd')));
        run.State().SkipPause = false;
        run.Create();
        run.Rec().RecordMessageProcessing(false);
        run.Rec().OnWait(1, Action::Click("Button1"));
        bool closed = false;
        std::string folder;
        for (int n = 2; n < 3000; ++n)
            run.Rec().OnProcessMessages(n, Action::Call([&] {
                if (!closed && c.when(run)) {
                    closed = true;
                    folder = run.State().RunFolder.HostPath();
                    run.Form().CloseRequest();
                }
            }));
        const auto t0 = std::chrono::steady_clock::now();
        run.RunToEnd();
        ASSERT_TRUE(closed);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.5);
        EXPECT_EQ(ReadText(run.Log()), "");
        EXPECT_FALSE(run.State().Launched);
        EXPECT_EQ(run.State().ExitStatus, exit_status::Cancelled);
        EXPECT_TRUE(run.Rec().Lines("MessageBox").empty());
        EXPECT_FALSE(Exists(folder));
        EXPECT_TRUE(run.SharedHoldsOnly({}));
    }
}

// The pause on a simulated clock: the tick count starts just before it
// wraps, and every wait between passes moves the time on by StepMs.
struct SimulatedTime {
    static constexpr uint32_t StepMs = 5;
    static constexpr uint32_t FirstTick = 0xFFFFFC00u;  // wraps a second in
    uint32_t ms = 0;  // since the start
    int yields = 0;
    double Seconds() const { return ms / 1000.0; }
    void Install(TStubState& state, std::function<TTimeOfDay(uint32_t ms, int reading)> timeOfDay) {
        state.TickCount = [this] { return FirstTick + ms; };
        state.Yield = [this] {
            ms += StepMs;
            ++yields;
        };
        state.TimeOfDay = [this, timeOfDay, readings = 0]() mutable { return timeOfDay(ms, readings++); };
    }
};

TTimeOfDay AtSecondOfDay(int32_t t) {
    t = ((t % 86400) + 86400) % 86400;
    return TTimeOfDay{static_cast<uint16_t>(t / 3600), static_cast<uint16_t>(t / 60 % 60),
                      static_cast<uint16_t>(t % 60)};
}

TEST(SetupLaunch, PauseLastsMoreThanItsSeconds) {
    StubRun run;
    run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(), MakeArchive({}, 0), FromString("DATA")));
    run.State().SkipPause = false;
    SimulatedTime time;
    // Noon, and a clock that is read mid-second.
    time.Install(run.State(), [](uint32_t ms, int) { return AtSecondOfDay(43200 + static_cast<int32_t>((ms + 700) / 1000)); });
    run.Create();
    const int before = run.Rec().ProcessMessagesCount();
    const auto t0 = std::chrono::steady_clock::now();
    run.Form().Pause(2);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));  // no real waiting
    EXPECT_GT(time.Seconds(), 2.0);  // the clock moved on by more than 2 whole seconds
    EXPECT_LE(time.Seconds(), 3.2);
    // The window stays alive, and the passes wait instead of spinning.
    const int passes = run.Rec().ProcessMessagesCount() - before;
    EXPECT_GT(passes, 10);
    EXPECT_LT(passes, 2000);
    EXPECT_GE(time.yields, passes - 1);
}

TEST(SetupLaunch, PauseLastsItsSecondsWhateverTheClockDoes) {
    // Clocks that start just before midnight and then run on with the real
    // time, are set back an hour, jump ahead an hour, or stand still.
    struct Case { const char* what; int32_t stepAfterFirst; bool stands; };
    const Case cases[] = {
        {"across midnight", 0, false},
        {"set back an hour", -3600, false},
        {"ahead an hour", 3600, false},
        {"standing still", 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        StubRun run;
        run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(), MakeArchive({}, 0), FromString("DATA")));
        run.State().SkipPause = false;
        SimulatedTime time;
        time.Install(run.State(), [&k](uint32_t ms, int reading) {
            int32_t t = 86399 + (k.stands ? 0 : static_cast<int32_t>((ms + 500) / 1000));
            if (reading > 0) t += k.stepAfterFirst;
            return AtSecondOfDay(t);
        });
        run.Create();
        run.Form().Pause(2);
        EXPECT_GT(time.Seconds(), 2.0);
        EXPECT_LE(time.Seconds(), 3.5);   // at most a second more
    }
}

}  // namespace stowix
