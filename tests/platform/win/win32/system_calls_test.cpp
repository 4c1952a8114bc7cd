// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The system calls on Windows: the real environment block, module path,
// KERNEL32's exports, CreateProcess behind WinExec and the wait for it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/win/clock.h"
#include "platform/win/environment.h"
#include "platform/win/module.h"
#include "platform/win/programs.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace {
std::vector<std::string> Entries(const TEnvironmentBlock& b) {
    std::vector<std::string> out;
    for (const char* e = GetDOSEnvironment(b); *e != '\0'; e += lstrlen(e) + 1) out.emplace_back(e);
    return out;
}

bool Has(const std::vector<std::string>& entries, const std::string& prefix) {
    for (const auto& e : entries)
        if (e.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

std::string BinFolder() {
    const std::string self = GetModuleFileName().str();
    return self.substr(0, self.find_last_of("\\/") + 1);
}

// Waits for a condition, at most ten seconds.
template <class F>
bool Eventually(F f) {
    for (int i = 0; i < 1000; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
}  // namespace

TEST(EnvironmentWin32, TheProcessBlockAndItsTemporaryFolder) {
    const auto process = Entries(TEnvironmentBlock::OfProcess());
    EXPECT_TRUE(Has(process, "PATH=") || Has(process, "Path="));
    // Without TMP or TEMP the block names the system's temporary folder;
    // names are matched in any case, as Windows does.
    const auto bare = Entries(TEnvironmentBlock({"A=1"}));
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare[0], "A=1");
    EXPECT_EQ(bare[1].substr(0, 5), "TEMP=");
    EXPECT_EQ(bare[1][6], ':') << bare[1];
    EXPECT_EQ(Entries(TEnvironmentBlock({"tmp=D:\\t"})).size(), 1u);
}

TEST(ModuleWin32, OwnPathAndTheThirtyTwoBitInterface) {
    const std::string self = GetModuleFileName().str();
    ASSERT_GE(self.size(), 3u);
    EXPECT_EQ(self[1], ':');
    EXPECT_EQ(self.substr(self.size() - 13), "win_tests.exe");
    EXPECT_EQ(HostToDosPath("C:\\a\\b"), "C:\\a\\b");
    EXPECT_NE(GetProcAddress(GetModuleHandle("kernel"), "GetVersionEx"), nullptr);
    EXPECT_EQ(GetProcAddress(GetModuleHandle("USER"), "GetVersionEx"), nullptr);
    EXPECT_EQ(GetProcAddress(GetModuleHandle("KERNEL"), "NoSuchCall"), nullptr);
    EXPECT_EQ(GetModuleHandle("GDI"), 0);
}

TEST(ProgramsWin32, ErrorCodesOfWinExec) {
    testsupport::ScratchDir dir;
    const std::string base = dir.Path().string() + "\\";
    testsupport::WriteFile(base + "notes.exe", std::string("not a program"));
    TProcessTable t;
    struct Case {
        std::string path;
        HINSTANCE expected;
    } cases[] = {
        {base + "missing.exe", winexec_error::FileNotFound},
        {base + "nodir\\missing.exe", winexec_error::PathNotFound},
        {dir.Path().string(), winexec_error::AccessDenied},
        {base + "notes.exe", winexec_error::NotExecutable},
        {"", winexec_error::FileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(t.WinExec(c.path.c_str(), SW_SHOWNORMAL), c.expected);
    }
}

TEST(ProgramsWin32, StartsTheExactPathAndSeesItEnd) {
    testsupport::ScratchDir dir;
    // A folder with a blank, so that the command line must quote the path.
    const std::string folder = dir.Path().string() + "\\with blank";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string child = folder + "\\child.exe";
    std::filesystem::copy_file(BinFolder() + "win_test_child.exe", child);
    const std::string log = dir.Path().string() + "\\log.txt", release = dir.Path().string() + "\\go";
    ASSERT_EQ(_putenv_s("STOWIX_CHILD_LOG", log.c_str()), 0);
    ASSERT_EQ(_putenv_s("STOWIX_CHILD_RELEASE", release.c_str()), 0);
    TProcessTable t;
    const HINSTANCE h = t.WinExec(child.c_str(), SW_SHOWNORMAL);
    _putenv_s("STOWIX_CHILD_LOG", "");
    _putenv_s("STOWIX_CHILD_RELEASE", "");
    ASSERT_GE(h, 32);
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(log); }));
    EXPECT_EQ(t.GetModuleUsage(h), 1);
    testsupport::WriteFile(release, std::string("go"));
    EXPECT_TRUE(Eventually([&] { return t.GetModuleUsage(h) == 0; }));
    EXPECT_EQ(t.GetModuleUsage(h), 0);
    const auto bytes = testsupport::ReadFile(log);
    std::string line(bytes.begin(), bytes.end());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    EXPECT_EQ(line, "\"" + child + "\"");
    EXPECT_EQ(t.GetModuleUsage(999), 0);
}

// The refusals Wine never gives (it runs everything as an administrator),
// injected: the codes, the system's own texts, LastRefusal. Then the start
// through the shell's "runas" verb, which Wine carries out at once.
TEST(ProgramsWin32, RefusalsAndTheElevatedStart) {
    testsupport::ScratchDir dir;
    const std::string child = dir.Path().string() + "\\child.exe";
    std::filesystem::copy_file(BinFolder() + "win_test_child.exe", child);
    TProcessTable t;
    t.InjectRefusal = [](const std::string&, bool elevated) {
        return elevated ? TStartRefusal::ConsentRefused : TStartRefusal::ElevationRequired;
    };
    EXPECT_EQ(t.WinExec(child.c_str(), SW_SHOWNORMAL), winexec_error::NotExecutable);
    EXPECT_EQ(t.LastRefusal(), TStartRefusal::ElevationRequired);
    EXPECT_EQ(t.FailureCause().rfind(child + ": ", 0), 0u) << t.FailureCause();
    // The system's text, or its number where it has none (Wine).
    EXPECT_TRUE(t.FailureCause().find("elevation") != std::string::npos ||
                t.FailureCause().find("740") != std::string::npos)
        << t.FailureCause();
    EXPECT_EQ(t.StartElevated(child, {}), winexec_error::AccessDenied);
    EXPECT_EQ(t.LastRefusal(), TStartRefusal::ConsentRefused);
    EXPECT_EQ(t.StartElevated(dir.Path().string() + "\\missing.exe", {}), winexec_error::AccessDenied);

    t.InjectRefusal = nullptr;
    const std::string log = dir.Path().string() + "\\log.txt";
    ASSERT_EQ(_putenv_s("STOWIX_CHILD_LOG", log.c_str()), 0);
    const HINSTANCE h = t.StartElevated(child, {"two words", "", "quote \" inside"});
    _putenv_s("STOWIX_CHILD_LOG", "");
    ASSERT_GE(h, 32) << t.FailureCause();
    EXPECT_EQ(t.LastRefusal(), TStartRefusal::None);
    EXPECT_TRUE(Eventually([&] { return t.GetModuleUsage(h) == 0; }));
    EXPECT_EQ(t.ExitStatus(h), 0);
    const auto bytes = testsupport::ReadFile(log);
    const std::string line(bytes.begin(), bytes.end());
    EXPECT_NE(line.find("\"two words\" \"\" \"quote \\\" inside\""), std::string::npos) << line;
    // A program that is not there fails as WinExec's does.
    EXPECT_EQ(t.StartElevated(dir.Path().string() + "\\missing.exe", {}), winexec_error::FileNotFound);
    EXPECT_FALSE(t.FailureCause().empty());
}

TEST(ClockWin32, TimeOfDay) {
    const TTimeOfDay t = GetTimeOfDay();
    EXPECT_LT(t.Hour, 24);
    EXPECT_LT(t.Minute, 60);
    EXPECT_LT(t.Second, 62);
}

}  // namespace stowix
