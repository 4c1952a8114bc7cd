// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// An installer that carries a licence (pack --license), run as a real
// program: the terminal dialog shows it before anything else and asks,
// --accept takes it as read, and the unattended ways refuse without it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/test_support.h"

namespace stowix {

using testsupport::BinDir;
using testsupport::OnPath;
using testsupport::ReadFile;
using testsupport::ReadTextIfPresent;
using testsupport::RunProgram;
using testsupport::ScratchDir;
using testsupport::StowixPath;
using testsupport::WriteFile;

namespace {
namespace fs = std::filesystem;

// 80 numbered lines, each with what a hostile text might carry: a terminal
// escape, a C1 control (U+009B, the one-byte CSI), a tab, and text beyond
// Windows-1252.
std::string LicenceText() {
    std::string t;
    for (int i = 1; i <= 80; ++i)
        t += "Clause " + std::to_string(i) + " \x1b[31mred\x1b[0m \xc2\x9b" "2J\tcaf\xc3\xa9 \xe2\x82\xac \xe2\x9c\x93\n";
    return t;
}

struct Licensed {
    ScratchDir dir;
    std::string shared = dir / "shared";
    std::string log = dir / "setup.log";
    std::string stub = dir / "setup.bin";

    Licensed() {
        fs::create_directories(dir / "in");
        fs::create_directories(shared);
        WriteFile(dir / "in/oxa_s32.exe", "#!/bin/sh\necho \"ran $*\" >> \"$LOG\"\n");
        WriteFile(dir / "in/oxa.txt", testsupport::TextLike(3000, 1));
        WriteFile(dir / "data.bin", testsupport::RandomBytes(5000, 2));
        WriteFile(dir / "licence.txt", LicenceText());
        auto r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create -m lzh ../a.arc oxa_s32.exe oxa.txt", "sh",
                             dir / "in", StowixPath()});
        if (r.ExitStatus != 0) throw std::runtime_error("create: " + r.Stderr);
        r = RunProgram({StowixPath(), "pack", "-o", stub, "--archive", dir / "a.arc", "--data", dir / "data.bin",
                        "--stub", BinDir() + "/presetup-tty", "--license", dir / "licence.txt"});
        if (r.ExitStatus != 0) throw std::runtime_error("pack: " + r.Stderr);
    }
    std::vector<std::string> Env() const { return {"TMP=" + shared, "STOWIX_NO_PAUSE=1", "LOG=" + log}; }
    testsupport::RunResult Run(std::vector<std::string> args, const std::string& input = "") const {
        args.insert(args.begin(), stub);
        return RunProgram(args, input, Env());
    }
    bool Ran() const { return ReadTextIfPresent(log).find("ran") != std::string::npos; }
    bool SharedEmpty() const { return fs::is_empty(shared); }
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}  // namespace

// Every way in, as a table: which ones ask, which ones refuse without
// --accept, and which ones look without it.
TEST(Licence, EveryWayIn) {
    if (!testsupport::Packable("presetup-tty")) GTEST_SKIP() << "presetup-tty cannot carry a payload here";
    Licensed in;
    const std::string refused = "setup.bin: this installer carries a licence: add --accept to accept it";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        int status;
        bool ran;
        std::string err;  // in standard error
        std::string out;  // in standard output
    } cases[] = {
        {"--yes refuses in one line", {"--yes"}, "", 2, false, refused, ""},
        {"--quiet too", {"--yes", "--quiet"}, "", 2, false, refused, ""},
        {"--noexec too", {"--yes", "--noexec"}, "", 2, false, refused, ""},
        {"--target too", {"--yes", "--target", in.dir / "target"}, "", 2, false, refused, ""},
        {"--extract too", {"--extract", in.dir / "out"}, "", 2, false, refused, ""},
        {"--yes --accept runs", {"--yes", "--accept"}, "", 0, true, "", ""},
        {"--accept in the dialog skips the licence", {"--accept"}, "\n", 0, true, "", "== PreSetup =="},
        {"Decline", {}, "d", 3, false, "", "[_Accept]  [_Decline]"},
        {"Escape declines", {}, "\x1b", 3, false, "", "Declined."},
        {"Enter alone does not accept", {}, "\n\n\n", 3, false, "use --yes --accept", "Declined."},
        {"Accept, then OK", {}, "a\n", 0, true, "", "Accepted."},
        {"--list looks without it", {"--list"}, "", 0, false, "", "oxa_s32.exe"},
        {"--check too", {"--check"}, "", 0, false, "", "record:   LICE"},
        {"--info too", {"--info"}, "", 0, false, "", "setup:       oxa_s32.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(in.log);
        const auto r = in.Run(c.args, c.input);
        EXPECT_EQ(r.ExitStatus, c.status) << r.Stderr;
        EXPECT_EQ(in.Ran(), c.ran) << ReadTextIfPresent(in.log);
        EXPECT_TRUE(Has(r.Stderr, c.err)) << r.Stderr;
        EXPECT_TRUE(Has(r.Stdout, c.out)) << r.Stdout;
        if (c.status == 2) {
            EXPECT_EQ(std::count(r.Stderr.begin(), r.Stderr.end(), '\n'), 1) << r.Stderr;
        }
        // The licence shows in the dialog only, before the window, whole
        // into a pipe and never with the text's own controls.
        const bool shown = Has(r.Stdout, "*** PreSetup - Licence ***");
        EXPECT_EQ(shown, c.args.empty()) << r.Stdout;
        if (shown) {
            EXPECT_LT(r.Stdout.find("Clause 80"), r.Stdout.find("the licence's end"));
            EXPECT_TRUE(Has(r.Stdout, "Clause 1 ?[31mred?[0m ?2J       caf\xc3\xa9 \xe2\x82\xac \xe2\x9c\x93\n"))
                << r.Stdout.substr(0, 300);
            EXPECT_FALSE(Has(r.Stdout, "\x1b[31m"));
            EXPECT_FALSE(Has(r.Stdout, "\xc2\x9b"));
            if (c.status == 3) {
                EXPECT_FALSE(Has(r.Stdout, "== PreSetup =="));
            }
        }
        EXPECT_FALSE(fs::exists(in.dir / "target"));
        EXPECT_FALSE(fs::exists(in.dir / "out"));
        EXPECT_TRUE(in.SharedEmpty());
    }
    // --extract with --accept writes the files.
    const auto r = in.Run({"--extract", in.dir / "out", "--accept"});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(in.dir / "out/oxa.txt"), ReadTextIfPresent(in.dir / "in/oxa.txt"));
}

// On a terminal the licence comes a page at a time: Enter shows the next
// page, then the letter a accepts and Enter presses OK.
TEST(Licence, PagedOnATerminal) {
    if (!testsupport::Packable("presetup-tty")) GTEST_SKIP() << "presetup-tty cannot carry a payload here";
    if (!OnPath("script") || !OnPath("stty")) GTEST_SKIP() << "no script or stty";
    Licensed in;
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        fs::remove(in.log);
        const std::string keys = accept ? "a\\n" : "d";
        auto r = RunProgram({"/bin/sh", "-c",
                             "{ sleep 0.5; printf '\\n'; sleep 0.5; printf '" + keys + "'; sleep 1; } | "
                             "script -qec \"stty rows 24 cols 80; \\\"$1\\\"\" /dev/null",
                             "sh", in.stub},
                            "", in.Env());
        EXPECT_EQ(r.ExitStatus, accept ? 0 : 3) << r.Stdout << r.Stderr;
        EXPECT_EQ(in.Ran(), accept);
        // 22 lines a page, the prompt on the 23rd; Enter showed the second.
        EXPECT_TRUE(Has(r.Stdout, "Enter: more (22 of 80 lines)")) << r.Stdout;
        EXPECT_TRUE(Has(r.Stdout, "Enter: more (44 of 80 lines)")) << r.Stdout;
        EXPECT_FALSE(Has(r.Stdout, "(66 of 80 lines)")) << r.Stdout;
        EXPECT_FALSE(Has(r.Stdout, "Clause 45 ")) << r.Stdout;
        EXPECT_FALSE(Has(r.Stdout, "\x1b[31m"));
        EXPECT_TRUE(Has(r.Stdout, accept ? "Accepted." : "Declined.")) << r.Stdout;
        EXPECT_TRUE(in.SharedEmpty());
    }
}

// Only a text whose seal holds is shown: a licence changed after packing
// is not, and the run then stops at the seal before anything is expanded.
TEST(Licence, ChangedTextIsNeverShown) {
    if (!testsupport::Packable("presetup-tty")) GTEST_SKIP() << "presetup-tty cannot carry a payload here";
    Licensed in;
    testsupport::Bytes bytes = ReadFile(in.stub);
    const std::string clause = "Clause 40 ";
    const auto at = std::search(bytes.begin(), bytes.end(), clause.begin(), clause.end());
    ASSERT_NE(at, bytes.end());
    *(at + 7) = '9';  // "Clause 90"
    WriteFile(in.stub, bytes);
    const auto r = in.Run({}, "\n");
    EXPECT_EQ(r.ExitStatus, 1) << r.Stderr;
    EXPECT_FALSE(Has(r.Stdout, "Clause")) << r.Stdout;
    EXPECT_TRUE(Has(r.Stdout, "File corrupted")) << r.Stdout;
    EXPECT_FALSE(in.Ran());
    EXPECT_TRUE(in.SharedEmpty());
}

}  // namespace stowix
