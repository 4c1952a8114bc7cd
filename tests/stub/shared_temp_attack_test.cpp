// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// A shared temporary directory with another local user in it: whatever that
// user plants at the names the stub uses (a file, a symbolic or hard link, a
// FIFO, a folder), or keeps planting while root runs the stub, the genuine
// setup program runs and nothing outside the stub's private folder changes.
//
// Needs root (as CI runs) to act as a second user; skipped otherwise.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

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
using testsupport::HaveSecondUser;

namespace {
namespace fs = std::filesystem;

constexpr const char* kUser = testsupport::kSecondUser;

// What a directory holds, without following links: name -> type, owner,
// inode, size, mode, link target and a file's contents.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string p = e.path().string();
        struct stat st {};
        ::lstat(p.c_str(), &st);
        std::string v = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " " +
                        std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_nlink);
        if (S_ISLNK(st.st_mode)) v.append(" -> ").append(fs::read_symlink(p).string());
        if (S_ISREG(st.st_mode)) v.append(" ").append(ReadTextIfPresent(p));
        m[e.path().filename().string()] = v;
    }
    return m;
}

// Every name the stub has ever used in the temporary directory.
const std::vector<std::string> kNames = {
    "oxa.dat", "zdata1.dsk", "oxa_s32.exe", "oxa_s16.exe", "oxa.txt", "setup.inf", "oxasetup.bat",
    "oxa_u16.ex_", "oxa_u32.ex_", "oxalst.dat", "oxa0.bmp", "oxa12.bmp", "regsvri.ex_", "oxa.mid", "oxa.wav",
    "oxa.avi", "oxa.reg", "oxa_uxx.ex_", "oxa_x32.ex_", "docs"};

struct Scene {
    ScratchDir dir;
    std::string shared = dir / "shared";
    std::string victim = dir / "victim.txt";  // root's, what links point at
    std::string log = dir / "setup.log";
    std::string stub = dir / "setup.bin";

    Scene() {
        // The other user can reach the shared directory (sticky, as /tmp).
        ::chmod(dir.Path().c_str(), 0755);
        fs::create_directories(shared);
        ::chmod(shared.c_str(), 01777);
        WriteFile(victim, std::string("root's own file\n"));
        ::chmod(victim.c_str(), 0644);
        const std::string in = dir / "in";
        fs::create_directories(in + "/docs");
        WriteFile(in + "/oxa_s32.exe", "#!/bin/sh\nd=$(dirname \"$0\")\n"
                                       "[ \"$(cat \"$d/docs/a.txt\")\" = doc ] && cmp -s \"$d/zdata1.dsk\" '" +
                                           (dir / "data.bin") + "' && echo genuine >> '" + log + "'\n");
        WriteFile(in + "/oxa.txt", std::string("readme"));
        WriteFile(in + "/docs/a.txt", std::string("doc"));
        WriteFile(dir / "data.bin", testsupport::RandomBytes(30000, 9));
        auto r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create -m lzh \"$3\" oxa_s32.exe oxa.txt docs", "sh", in,
                             StowixPath(), dir / "payload.arc"});
        if (r.ExitStatus != 0) throw std::runtime_error(r.Stderr);
        r = RunProgram({StowixPath(), "pack", "-o", stub, "--archive", dir / "payload.arc", "--data",
                        dir / "data.bin", "--stub", BinDir() + "/presetup-tty"});
        if (r.ExitStatus != 0) throw std::runtime_error(r.Stderr);
        // The planted archive's setup program would tell.
        WriteFile(in + "/oxa_s32.exe", "#!/bin/sh\necho planted >> '" + log + "'\n");
        r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create -m lzh \"$3\" oxa_s32.exe", "sh", in, StowixPath(),
                        dir / "planted.arc"});
        if (r.ExitStatus != 0) throw std::runtime_error(r.Stderr);
        ::chmod((dir / "planted.arc").c_str(), 0644);
    }
    // A shell command run as the second user.
    testsupport::RunResult AsOther(const std::string& script) const {
        return RunProgram({"setpriv", std::string("--reuid=") + kUser, std::string("--regid=") + kUser,
                           "--clear-groups", "/bin/sh", "-c", script, "sh", shared, victim, (dir / "planted.arc")});
    }
    testsupport::RunResult RunStub() const {
        return RunProgram({stub, "--yes"}, "", {"TMP=" + shared, "STOWIX_NO_PAUSE=1"});
    }
};

#define SKIP_UNLESS_ROOT_AND_PACKABLE()                                                                  \
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";                         \
    if (!OnPath("setpriv")) GTEST_SKIP() << "no setpriv";                                               \
    if (!testsupport::Packable("presetup-tty"))                                                         \
        GTEST_SKIP() << "presetup-tty cannot carry a payload (sanitizer build)";                        \
    if (!HaveSecondUser()) GTEST_SKIP() << "cannot make the user " << kUser
}  // namespace

TEST(SharedTemporaryDirectory, WhateverIsPlantedAtEveryNameStaysUntouched) {
    SKIP_UNLESS_ROOT_AND_PACKABLE();
    // Each kind at every name, one kind per run.
    const struct {
        const char* kind;
        const char* plant;  // $1 shared, $2 victim, $3 planted archive, $n the name
    } kinds[] = {
        {"file", "cp \"$3\" \"$1/$n\""},
        {"symbolic link", "ln -s \"$2\" \"$1/$n\""},
        {"hard link", "cp \"$3\" \"$1/.own\" 2>/dev/null; ln \"$1/.own\" \"$1/$n\""},
        {"FIFO", "mkfifo \"$1/$n\""},
        {"folder", "mkdir \"$1/$n\""},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        Scene s;
        std::string names;
        for (const auto& n : kNames) names += " " + n;
        auto p = s.AsOther("for n in" + names + "; do " + k.plant + " || exit 1; done");
        ASSERT_EQ(p.ExitStatus, 0) << p.Stderr;
        const auto before = Snapshot(s.shared);
        const std::string victim = ReadTextIfPresent(s.victim);
        auto r = s.RunStub();
        EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
        EXPECT_EQ(ReadTextIfPresent(s.log), "genuine\n");
        EXPECT_EQ(Snapshot(s.shared), before);
        EXPECT_EQ(ReadTextIfPresent(s.victim), victim);
    }
}

TEST(SharedTemporaryDirectory, LinksPlantedWhileRootRunsChangeNothing) {
    SKIP_UNLESS_ROOT_AND_PACKABLE();
    Scene s;
    // The other user keeps putting links back at the names until told to stop.
    const std::string stop = s.shared + "/.stop";
    std::string expected;
    for (int i = 0; i < 8; ++i) expected += "genuine\n";
    auto loop = RunProgram({"/bin/sh", "-c",
                            "setpriv --reuid=\"$4\" --regid=\"$4\" --clear-groups /bin/sh -c '"
                            "cp \"$3\" \"$1/.own\"; while [ -d \"$1\" ] && [ ! -e \"$1/.stop\" ]; do "
                            "for n in oxa.dat zdata1.dsk oxa_s32.exe oxa.txt docs; do "
                            "ln -f \"$1/.own\" \"$1/$n\" 2>/dev/null; ln -sfn \"$2\" \"$1/$n.l\" 2>/dev/null; done; done; "
                            "touch \"$1/.done\"' "
                            "sh \"$1\" \"$2\" \"$3\" > /dev/null 2>&1 & echo started",
                            "sh", s.shared, s.victim, s.dir / "planted.arc", kUser});
    ASSERT_EQ(loop.Stdout, "started\n");
    for (int i = 0; i < 200 && ::access((s.shared + "/zdata1.dsk.l").c_str(), F_OK) != 0; ++i) ::usleep(25000);
    for (int i = 0; i < 8; ++i) {
        auto r = s.RunStub();
        EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    }
    WriteFile(stop, std::string());
    // The loop has ended before the scene goes.
    for (int i = 0; i < 200 && ::access((s.shared + "/.done").c_str(), F_OK) != 0; ++i) ::usleep(25000);
    EXPECT_EQ(::access((s.shared + "/.done").c_str(), F_OK), 0);
    EXPECT_EQ(ReadTextIfPresent(s.log), expected);
    EXPECT_EQ(ReadTextIfPresent(s.victim), "root's own file\n");
    // Nothing of root's appeared in the shared directory.
    for (const auto& e : fs::directory_iterator(s.shared)) {
        if (e.path().filename() == ".stop") continue;  // the test's own
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        EXPECT_NE(st.st_uid, 0u) << e.path();
    }
}

// --extract DIR into the shared directory: a folder another user made (or
// names by a link, or holds the parent of) could be swapped for a link while
// the files go in, so it is refused and nothing is written; a folder root
// makes there itself is written.
TEST(SharedTemporaryDirectory, ExtractRefusesAFolderAnotherUserCouldSwap) {
    SKIP_UNLESS_ROOT_AND_PACKABLE();
    Scene s;
    const std::string elsewhere = s.dir / "elsewhere";
    fs::create_directories(elsewhere);
    ASSERT_EQ(s.AsOther("mkdir \"$1/theirs\" && ln -s '" + elsewhere + "' \"$1/link\"").ExitStatus, 0);
    const auto before = Snapshot(s.shared);
    for (const char* dir : {"theirs", "link", "theirs/new"}) {
        SCOPED_TRACE(dir);
        auto r = RunProgram({s.stub, "--extract", s.shared + "/" + dir});
        EXPECT_EQ(r.ExitStatus, 1);
        EXPECT_NE(r.Stderr.find("belongs to another user"), std::string::npos) << r.Stderr;
    }
    EXPECT_EQ(Snapshot(s.shared), before);
    EXPECT_TRUE(fs::is_empty(s.shared + "/theirs"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    auto r = RunProgram({s.stub, "--extract", s.shared + "/mine"});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(ReadTextIfPresent(s.shared + "/mine/docs/a.txt"), "doc");
    EXPECT_EQ(ReadTextIfPresent(s.log), "");  // nothing ran
}

}  // namespace stowix
