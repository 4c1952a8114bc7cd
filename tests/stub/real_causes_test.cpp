// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The real stub says what happened below its box's text: each cause is
// provoked for real (a small tmpfs in a mount namespace of its own for a
// full disk, a noexec mount and a read-only folder; a TMP that names
// nothing; a setup program that is no program) and the line after the box's
// text is checked, unattended (--yes) and in the terminal dialog.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace stowix {

using testsupport::BinDir;
using testsupport::RunProgram;
using testsupport::ScratchDir;
using testsupport::StowixPath;
using testsupport::WriteFile;
using testsupport::Lines;

namespace {
namespace fs = std::filesystem;

constexpr char kTextFive[] = "Error decompressing temporary files.";
constexpr char kLaunchError[] = "Error during launching oxa_s??.exe! Error-Code:_";

bool Packable() { return testsupport::Packable("presetup-tty"); }

// A terminal stub with the given setup program and 200 KB of data.
struct CauseInstaller {
    ScratchDir dir;
    std::string stub = dir / "setup.bin";
    std::string mnt = dir / "mnt";

    explicit CauseInstaller(const std::string& setupProgram) {
        const std::string in = dir / "in";
        fs::create_directories(in);
        fs::create_directories(mnt);
        WriteFile(in + "/oxa_s32.exe", setupProgram);
        ::chmod((in + "/oxa_s32.exe").c_str(), 0755);
        WriteFile(dir / "data.bin", testsupport::RandomBytes(200000, 9));
        auto r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create -m lh5 \"$3\" oxa_s32.exe", "sh", in,
                             StowixPath(), dir / "payload.arc"});
        if (r.ExitStatus != 0) throw std::runtime_error("create: " + r.Stderr);
        r = RunProgram({StowixPath(), "pack", "-o", stub, "--archive", dir / "payload.arc", "--data",
                        dir / "data.bin", "--stub", BinDir() + "/presetup-tty"});
        if (r.ExitStatus != 0) throw std::runtime_error("pack: " + r.Stderr);
    }
};

// The line of standard error right after the one holding the box's text.
std::string LineAfter(const std::string& err, const std::string& text) {
    const auto lines = Lines(err);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return lines[i + 1];
    return "";
}
}  // namespace

TEST(RealCauses, EachFailureSaysWhatHappened) {
    if (!Packable()) GTEST_SKIP() << "presetup-tty is too large to carry a payload (sanitizer build)";
    const std::string script = "#!/bin/sh\nexit 0\n";
    struct Case {
        const char* what;
        std::string program;   // the setup program's contents
        std::string mount;     // tmpfs options for the folder --tmpdir names; empty: no mount, TMP only
        bool dialog;           // the terminal dialog (Enter piped in) instead of --yes
        std::string text;      // the box's text
        std::vector<std::string> cause;  // parts of the next line; "MNT" stands for the mount point
    } cases[] = {
        {"a full disk", script, "size=64k", false, kTextFive,
         {"MNT/presetup.", ": not enough room: ", " bytes needed, ", " free"}},
        {"a folder mounted noexec", script, "noexec", false, std::string(kLaunchError) + "5",
         {"MNT/presetup.", "/oxa_s32.exe: Permission denied: the folder is mounted noexec: use --tmpdir DIR"}},
        {"a folder mounted noexec, in the terminal dialog", script, "noexec", true, std::string(kLaunchError) + "5",
         {": the folder is mounted noexec: use --tmpdir DIR"}},
        {"a write-protected folder", script, "ro", false, kTextFive,
         {"the temporary directory cannot be used: MNT: cannot make a private folder: Read-only file system"}},
        {"a TMP that does not exist", script, "", false, kTextFive,
         {"; TMP names /nonexistent/stowix-tmp, which is no folder"}},
        {"a setup program without #!", "echo no interpreter line\n", "size=1m", false,
         std::string(kLaunchError) + "11",
         {"MNT/presetup.", "/oxa_s32.exe: the setup program is not executable and has no #! line"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CauseInstaller inst(c.program);
        std::vector<std::string> env = {"STOWIX_NO_PAUSE=1"};
        std::string shell;
        std::vector<std::string> argv = {"unshare", "-m", "/bin/sh", "-c"};
        if (c.mount.empty()) {
            env.push_back("TMP=/nonexistent/stowix-tmp");
            argv = {"/bin/sh", "-c", "exec \"$@\" < /dev/null", "sh", inst.stub, "--yes"};
        } else {
            const std::string input = c.dialog ? "printf '\\n'" : "true";
            argv.push_back("m=$1; mount -t tmpfs -o " + c.mount + " stowix-test \"$m\" || exit 99; shift; { " + input +
                           "; } | env -u DISPLAY \"$@\" > /dev/null");
            argv.insert(argv.end(), {"sh", inst.mnt, inst.stub, "--tmpdir", inst.mnt});
            if (!c.dialog) argv.push_back("--yes");
        }
        const auto r = RunProgram(argv, "", env);
        if (r.ExitStatus == 99 || r.ExitStatus == 127 || r.Stderr.find("unshare:") != std::string::npos)
            GTEST_SKIP() << "no private tmpfs here: " << r.Stderr;
        EXPECT_EQ(r.ExitStatus, 1) << r.Stderr;
        // The dialog draws its box where it draws the window; standard error
        // gets the cause alone.
        const std::string line = c.dialog ? r.Stderr : LineAfter(r.Stderr, c.text);
        for (std::string part : c.cause) {
            for (std::size_t at; (at = part.find("MNT")) != std::string::npos;) part.replace(at, 3, inst.mnt);
            EXPECT_NE(line.find(part), std::string::npos) << "wants: " << part << "\nin: " << r.Stderr;
        }
    }
}

}  // namespace stowix
