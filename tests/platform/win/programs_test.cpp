// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/win/module.h"
#include "platform/win/programs.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace {
using testsupport::ScratchDir;
using testsupport::WriteFile;

std::string Dos(const std::string& host) { return HostToDosPath(host).str(); }

// Polls like the stub does; fails the test if the program runs too long.
void WaitForEnd(TProcessTable& t, HINSTANCE h) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (t.GetModuleUsage(h) != 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), until);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
}  // namespace

TEST(WinExec, ErrorCodes) {
    ScratchDir dir;
    WriteFile(dir / "plain.txt", std::string("no program here\n"));
    WriteFile(dir / "noshebang", std::string("\x7f" "garbage"));
    ::chmod((dir / "noshebang").c_str(), 0755);
    ::mkdir((dir / "sub").c_str(), 0755);
    WriteFile(dir / "locked.sh", std::string("#!/bin/sh\n"));
    ::chmod((dir / "locked.sh").c_str(), 0444);
    // The checks are made on the file opened: a link at the name is not
    // followed, whoever owns its target, and a FIFO does not block.
    WriteFile(dir / "own.sh", std::string("#!/bin/sh\n"));
    ::chmod((dir / "own.sh").c_str(), 0755);
    ::symlink((dir / "own.sh").c_str(), (dir / "link.sh").c_str());
    ::mkfifo((dir / "fifo").c_str(), 0700);
    const bool root = ::geteuid() == 0;
    struct Case {
        std::string path;
        HINSTANCE code;
    } cases[] = {
        {dir / "missing.exe", winexec_error::FileNotFound},
        {dir / "nodir/missing.exe", winexec_error::PathNotFound},
        {dir / "plain.txt/x", winexec_error::PathNotFound},
        {dir / "sub", winexec_error::AccessDenied},
        {dir / "noshebang", winexec_error::NotExecutable},
        {"/dev/null", winexec_error::NotExecutable},
        {dir / "link.sh", winexec_error::AccessDenied},
        {dir / "fifo", winexec_error::NotExecutable},
        {"", winexec_error::FileNotFound},
    };
    TProcessTable t;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(t.WinExec(c.path.empty() ? "" : Dos(c.path).c_str(), SW_SHOW), c.code);
    }
    // A text file without execute permission gets it, then is not a program.
    EXPECT_EQ(t.WinExec(Dos(dir / "plain.txt").c_str(), SW_SHOW), winexec_error::NotExecutable);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "plain.txt").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    if (root) {
        // Someone else's program in a shared directory is not ours to start.
        const std::string foreign = dir / "foreign.sh";
        WriteFile(foreign, std::string("#!/bin/sh\n"));
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_EQ(t.WinExec(Dos(foreign).c_str(), SW_SHOW), winexec_error::AccessDenied);
    }
}

TEST(WinExec, StartsWithoutAShellAndGivesExecutePermission) {
    ScratchDir dir;
    // A name with blanks and shell characters: it must be taken as one path.
    const std::string prog = dir / "set up; $(x) prog.sh";
    const std::string mark = dir / "ran";
    WriteFile(prog, "#!/bin/sh\necho \"$0\" > '" + mark + "'\n");
    ::chmod(prog.c_str(), 0644);
    TProcessTable t;
    HINSTANCE h = t.WinExec(Dos(prog).c_str(), SW_SHOW);
    ASSERT_GE(h, 32);
    WaitForEnd(t, h);
    EXPECT_EQ(t.GetModuleUsage(h), 0);
    EXPECT_EQ(testsupport::ReadFile(mark), testsupport::FromString(prog + "\n"));
    struct stat st {};
    ASSERT_EQ(::stat(prog.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0744u);
}

TEST(WinExec, UsageIsOneWhileRunningAndZeroAfter) {
    ScratchDir dir;
    const std::string prog = dir / "wait.sh";
    const std::string gate = dir / "gate";
    WriteFile(prog, "#!/bin/sh\ntouch \"$0.started.$$\"\nwhile [ ! -e '" + gate + "' ]; do sleep 0.01; done\n");
    TProcessTable t;
    HINSTANCE a = t.WinExec(Dos(prog).c_str(), SW_SHOW);
    HINSTANCE b = t.WinExec(Dos(prog).c_str(), SW_SHOW);
    ASSERT_GE(a, 32);
    ASSERT_GE(b, 32);
    EXPECT_NE(a, b);
    // Both are running once each has left its mark.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        int started = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            started += e.path().filename().string().rfind("wait.sh.started.", 0) == 0;
        return started == 2;
    }));
    EXPECT_EQ(t.GetModuleUsage(a), 1);
    EXPECT_EQ(t.GetModuleUsage(b), 1);
    WriteFile(gate, std::string());
    WaitForEnd(t, a);
    WaitForEnd(t, b);
    EXPECT_EQ(t.GetModuleUsage(a), 0);
    EXPECT_EQ(t.GetModuleUsage(12345), 0);
}

TEST(WinExec, ArgumentsEnvironmentWorkingDirectoryAndExitStatus) {
    ScratchDir dir;
    const std::string prog = dir / "report.sh";
    const std::string out = dir / "out";
    std::filesystem::create_directories(dir / "work");
    WriteFile(prog, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" + out +
                        "'\necho \"$(pwd) $ONLY ${HOME-unset}\" >> '" + out + "'\n[ $# -gt 0 ] && kill -TERM $$\nexit 9\n");
    TProcessTable t;
    TProgramStart start;
    start.Arguments = {"a b", "*", "$(id)", ""};
    start.Environment = {"ONLY=this", "PATH=/usr/bin:/bin"};
    start.WorkingDirectory = dir / "work";
    const HINSTANCE h = t.WinExec(Dos(prog).c_str(), SW_SHOW, start);
    ASSERT_GE(h, 32);
    EXPECT_EQ(t.ExitStatus(h), -1);
    WaitForEnd(t, h);
    std::string text;
    for (uint8_t b : testsupport::ReadFile(out)) text.push_back(static_cast<char>(b));
    EXPECT_EQ(text, "[a b]\n[*]\n[$(id)]\n[]\n" + (dir / "work") + " this unset\n");
    EXPECT_EQ(t.ExitStatus(h), 128 + SIGTERM);  // ended by a signal

    const HINSTANCE plain = t.WinExec(Dos(prog).c_str(), SW_SHOW);
    ASSERT_GE(plain, 32);
    WaitForEnd(t, plain);
    EXPECT_EQ(t.ExitStatus(plain), 9);
    EXPECT_EQ(t.ExitStatus(12345), -1);
}

// Refusals for want of an administrator come only from a stand-in here:
// their codes, causes and LastRefusal. The start as an administrator has no
// consent to ask for on this system and starts the program as WinExec does.
TEST(WinExec, InjectedRefusalsAndTheElevatedStart) {
    ScratchDir dir;
    const std::string prog = dir / "report.sh";
    const std::string out = dir / "out";
    WriteFile(prog, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" + out + "'\nexit 6\n");
    TProcessTable t;
    t.InjectRefusal = [](const std::string&, bool elevated) {
        return elevated ? TStartRefusal::ConsentRefused : TStartRefusal::ElevationRequired;
    };
    EXPECT_EQ(t.WinExec(Dos(prog).c_str(), SW_SHOW), winexec_error::NotExecutable);
    EXPECT_EQ(t.LastRefusal(), TStartRefusal::ElevationRequired);
    EXPECT_EQ(t.FailureCause(), prog + ": the program needs an administrator's rights");
    EXPECT_EQ(t.StartElevated(prog, {}), winexec_error::AccessDenied);
    EXPECT_EQ(t.LastRefusal(), TStartRefusal::ConsentRefused);
    EXPECT_FALSE(std::filesystem::exists(out));

    t.InjectRefusal = nullptr;
    const HINSTANCE h = t.StartElevated(prog, {"a b", ""});
    ASSERT_GE(h, 32);
    EXPECT_EQ(t.LastRefusal(), TStartRefusal::None);
    WaitForEnd(t, h);
    EXPECT_EQ(t.ExitStatus(h), 6);
    std::string text;
    for (uint8_t b : testsupport::ReadFile(out)) text.push_back(static_cast<char>(b));
    EXPECT_EQ(text, "[a b]\n[]\n");
    EXPECT_EQ(t.StartElevated(dir / "missing", {}), winexec_error::FileNotFound);
}

}  // namespace stowix
