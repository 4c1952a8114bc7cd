// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Another local user who may write in the folder a run uses swaps a folder
// of the run for a link of theirs, again and again, with RENAME_EXCHANGE
// (one atomic step, so no moment shows neither): against the stub under
// --tmpdir of a folder open to all without the sticky bit and of a folder
// the other user owns, and against `stowix extract` into a folder the other
// user may write in. Each run ends with the genuine result or a clear
// refusal, and nothing outside changes.
//
// Needs root (as CI runs) to act as a second user; skipped otherwise.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace stowix {

using testsupport::BinDir;
using testsupport::ReadTextIfPresent;
using testsupport::RunProgram;
using testsupport::ScratchDir;
using testsupport::StowixPath;
using testsupport::WriteFile;
using testsupport::HaveSecondUser;

namespace {
namespace fs = std::filesystem;

constexpr const char* kUser = testsupport::kSecondUser;
#ifndef RENAME_EXCHANGE
constexpr unsigned RENAME_EXCHANGE = 2;
#endif

// The other user, in a child process: swaps folder/name with folder/theirs
// (a link to a folder of theirs) as fast as it can, at most `count` times
// and for at most `seconds`: the entry named `prefix` when there is one,
// else every entry that begins so, in turn. Ends with SIGTERM.
class Swapper {
public:
    Swapper(const std::string& folder, const std::string& prefix, const std::string& theirs, int count, int seconds) {
        const passwd* pw = ::getpwnam(kUser);
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0) ::_exit(2);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < count && std::chrono::steady_clock::now() < end; ++i) {
            if (::syscall(SYS_renameat2, dir, prefix.c_str(), dir, theirs.c_str(), RENAME_EXCHANGE) == 0) continue;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(folder, ec)) {
                const std::string n = e.path().filename().string();
                if (n.rfind(prefix, 0) == 0 && n != theirs)
                    (void)::syscall(SYS_renameat2, dir, n.c_str(), dir, theirs.c_str(), RENAME_EXCHANGE);
            }
        }
        ::_exit(0);
    }
    ~Swapper() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

bool IsEmptyFolder(const std::string& dir) { return fs::is_directory(dir) && fs::is_empty(dir); }

#define SKIP_UNLESS_ROOT()                                                              \
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";        \
    if (!HaveSecondUser()) GTEST_SKIP() << "cannot make the user " << kUser

// The stub tests pack a payload; a sanitizer build's stub is too large for one.
#define SKIP_UNLESS_ROOT_AND_PACKABLE()                                                 \
    SKIP_UNLESS_ROOT();                                                                 \
    if (!testsupport::Packable("presetup-tty"))                                         \
        GTEST_SKIP() << "presetup-tty cannot carry a payload (sanitizer build)"

struct StubScene {
    ScratchDir dir;
    std::string base = dir / "base";
    std::string theirs = dir / "theirs";  // the other user's folder, with their archive
    std::string log = dir / "setup.log";
    std::string stub = dir / "setup.bin";
    StubScene() {
        ::chmod(dir.Path().c_str(), 0755);
        const std::string in = dir / "in";
        fs::create_directories(in);
        WriteFile(in + "/oxa_s32.exe", "#!/bin/sh\necho genuine >> '" + log + "'\n");
        WriteFile(dir / "data.bin", testsupport::RandomBytes(20000, 3));
        auto r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create -m lzh \"$3\" oxa_s32.exe", "sh", in,
                             StowixPath(), dir / "payload.arc"});
        if (r.ExitStatus != 0) throw std::runtime_error(r.Stderr);
        r = RunProgram({StowixPath(), "pack", "-o", stub, "--archive", dir / "payload.arc", "--data", dir / "data.bin",
                        "--stub", BinDir() + "/presetup-tty"});
        if (r.ExitStatus != 0) throw std::runtime_error(r.Stderr);
        fs::create_directories(base);
        fs::create_directories(theirs);
        WriteFile(theirs + "/oxa_s32.exe", "#!/bin/sh\necho planted >> '" + log + "'\n");
        ::chmod((theirs + "/oxa_s32.exe").c_str(), 0755);
        const passwd* pw = ::getpwnam(kUser);
        (void)::chown(theirs.c_str(), pw->pw_uid, pw->pw_gid);
        (void)::chown((theirs + "/oxa_s32.exe").c_str(), pw->pw_uid, pw->pw_gid);
        (void)::symlink(theirs.c_str(), (base + "/zz-theirs").c_str());
        (void)::lchown((base + "/zz-theirs").c_str(), pw->pw_uid, pw->pw_gid);
    }
};
}  // namespace

// The folder the private folder would be made in is refused before anything
// is made, whoever swaps what: text 5 and a line naming the folder.
TEST(FolderSwap, StubRefusesATemporaryDirectoryAnotherUserMayChange) {
    SKIP_UNLESS_ROOT_AND_PACKABLE();
    const struct {
        const char* what;
        bool theirs;
        mode_t mode;
    } cases[] = {{"open to all, not sticky", false, 0777}, {"the other user's own", true, 0755}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StubScene s;
        ::chmod(s.base.c_str(), c.mode);
        const passwd* pw = ::getpwnam(kUser);
        if (c.theirs) (void)::chown(s.base.c_str(), pw->pw_uid, pw->pw_gid);
        for (int run = 0; run < 5; ++run) {
            Swapper swap(s.base, "presetup.", "zz-theirs", 2000000, 10);
            auto r = RunProgram({s.stub, "--yes", "--tmpdir", s.base}, "", {"STOWIX_NO_PAUSE=1"});
            EXPECT_NE(r.ExitStatus, 0);
            EXPECT_NE(r.Stderr.find("the temporary directory cannot be used: " + s.base), std::string::npos)
                << r.Stderr;
        }
        EXPECT_EQ(ReadTextIfPresent(s.log), "");  // nothing ran, theirs least of all
        EXPECT_EQ(fs::read_symlink(s.base + "/zz-theirs").string(), s.theirs);
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(s.base)) ++entries;
        EXPECT_EQ(entries, 1u);  // no private folder was made or left
        EXPECT_EQ(ReadTextIfPresent(s.theirs + "/oxa_s32.exe"), "#!/bin/sh\necho planted >> '" + s.log + "'\n");
    }
}

// With a sticky shared folder the private folder is made and held; the same
// swapping (which the sticky bit mostly stops) gets nowhere: the genuine
// program runs every time.
TEST(FolderSwap, StubInAStickySharedFolderRunsTheGenuineProgram) {
    SKIP_UNLESS_ROOT_AND_PACKABLE();
    StubScene s;
    ::chmod(s.base.c_str(), 01777);
    for (int run = 0; run < 5; ++run) {
        Swapper swap(s.base, "presetup.", "zz-theirs", 2000000, 10);
        auto r = RunProgram({s.stub, "--yes", "--tmpdir", s.base}, "", {"STOWIX_NO_PAUSE=1"});
        EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    }
    EXPECT_EQ(ReadTextIfPresent(s.log), "genuine\ngenuine\ngenuine\ngenuine\ngenuine\n");
}

// stowix extract into a folder the other user may write in: the folder the
// entries go to is swapped for a link to a folder of root's. Every run ends
// with the files written where they belong or entries refused by name;
// the folder the link points at stays empty.
TEST(FolderSwap, ExtractNeverWritesThroughASwappedFolder) {
    SKIP_UNLESS_ROOT();
    ScratchDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const std::string in = dir / "in", target = dir / "target", victim = dir / "victim";
    fs::create_directories(in + "/sub");
    for (int i = 0; i < 300; ++i) {
        const std::string number = std::to_string(i);
        WriteFile(in + "/sub/f" + number, number);
    }
    auto r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create -m rle \"$3\" sub", "sh", in, StowixPath(),
                         dir / "a.stx"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    fs::create_directories(target);
    ::chmod(target.c_str(), 0777);  // others may write, not sticky
    fs::create_directories(victim);
    const passwd* pw = ::getpwnam(kUser);
    (void)::symlink(victim.c_str(), (target + "/zz-theirs").c_str());
    (void)::lchown((target + "/zz-theirs").c_str(), pw->pw_uid, pw->pw_gid);
    int genuine = 0, refused = 0;
    for (int run = 0; run < 5; ++run) {
        fs::remove_all(target + "/sub");
        Swapper swap(target, "sub", "zz-theirs", 5000000, 20);
        r = RunProgram({StowixPath(), "extract", "-q", "-C", target, dir / "a.stx"});
        if (r.ExitStatus == 0) {
            ++genuine;
        } else {
            ++refused;
            // A link met on the way, or the folder gone from its name while
            // the entry went in: either way the entry is refused by name.
            EXPECT_NE(r.Stderr.find("Cannot create file \"" + target + "/sub/"), std::string::npos)
                << r.Stderr.substr(0, 2000);
        }
        EXPECT_TRUE(IsEmptyFolder(victim)) << "run " << run;
    }
    EXPECT_EQ(genuine + refused, 5);
}

// --extract DIR through a link that another user owns in a sticky shared
// folder: they could point it anywhere, so it is refused, and nothing is
// written where it points.
TEST(FolderSwap, ExtractRefusesALinkAnotherUserOwns) {
    SKIP_UNLESS_ROOT_AND_PACKABLE();
    StubScene s;
    ::chmod(s.base.c_str(), 01777);
    for (const std::string& target : {s.base + "/zz-theirs/new", s.base + "/zz-theirs"}) {
        SCOPED_TRACE(target);
        auto r = RunProgram({s.stub, "--extract", target});
        EXPECT_EQ(r.ExitStatus, 1);
        EXPECT_EQ(r.Stderr,
                  "setup.bin: " + s.base + "/zz-theirs: a link that belongs to another user (give a folder of your own)\n");
    }
    // Root's own link that leads through theirs is walked part by part and
    // meets theirs.
    ASSERT_EQ(::symlink((s.base + "/zz-theirs").c_str(), (s.base + "/rootlink").c_str()), 0);
    auto through = RunProgram({s.stub, "--extract", s.base + "/rootlink/new"});
    EXPECT_EQ(through.ExitStatus, 1);
    EXPECT_NE(through.Stderr.find("/zz-theirs: a link that belongs to another user"), std::string::npos) << through.Stderr;
    fs::remove(s.base + "/rootlink");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(s.theirs)) ++entries;
    EXPECT_EQ(entries, 1u);
    // The same link of root's own is followed.
    ::lchown((s.base + "/zz-theirs").c_str(), 0, 0);
    ::chown(s.theirs.c_str(), 0, 0);
    auto r = RunProgram({s.stub, "--extract", s.base + "/zz-theirs/new"});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_TRUE(fs::exists(s.theirs + "/new/zdata1.dsk"));
}

// Standard error read through a pipe that closes at once: the run goes on
// (no death by SIGPIPE), the setup program runs and the private folder goes.
TEST(FolderSwap, AClosedStandardErrorEndsNothing) {
    SKIP_UNLESS_ROOT_AND_PACKABLE();
    StubScene s;
    ::chmod(s.base.c_str(), 01777);
    auto r = RunProgram({"/bin/bash", "-c",
                         "\"$0\" --yes --tmpdir \"$1\" 2>&1 >/dev/null | true; echo \"${PIPESTATUS[0]}\"", s.stub, s.base},
                        "", {"STOWIX_NO_PAUSE=1"});
    EXPECT_EQ(r.Stdout, "0\n") << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(s.log), "genuine\n");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(s.base)) ++entries;
    EXPECT_EQ(entries, 1u);  // the link of the scene only
}

// An entry --extract refuses is named with its control bytes escaped.
TEST(FolderSwap, ExtractShowsARefusedNameEscaped) {
    SKIP_UNLESS_ROOT_AND_PACKABLE();
    ScratchDir dir;
    const std::string in = dir / "in";
    fs::create_directories(in);
    WriteFile(in + "/AAAAAAAAA", std::string("x"));
    WriteFile(dir / "data.bin", std::string("d"));
    auto r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create -m none \"$3\" AAAAAAAAA", "sh", in, StowixPath(),
                         dir / "a.arc"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    std::string arc = ReadTextIfPresent(dir / "a.arc");
    const auto at = arc.find("AAAAAAAAA");
    ASSERT_NE(at, std::string::npos);
    arc.replace(at, 9, std::string("..\\\x1B[2Jxy"));
    WriteFile(dir / "a.arc", arc);
    r = RunProgram({StowixPath(), "pack", "-o", dir / "setup.bin", "--archive", dir / "a.arc", "--data",
                    dir / "data.bin", "--stub", BinDir() + "/presetup-tty", "--force"});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    r = RunProgram({dir / "setup.bin", "--extract", dir / "out"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stderr.find("Refused entry \"..\\\\x1B[2Jxy\""), std::string::npos) << r.Stderr;
    EXPECT_EQ(r.Stderr.find('\x1B'), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace stowix
