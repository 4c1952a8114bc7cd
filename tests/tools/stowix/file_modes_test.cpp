// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// File modes through an archive: the execute bit and "private" (others
// granted nothing) are recorded; extraction by the tool and by the stub
// gives a file back never more open than it was packed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "archive/archive_writer.h"
#include "platform/dos/dos_files.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777u;
}

// Source mode -> the mode extraction gives back under umask 022.
struct ModeCase {
    unsigned Source;
    unsigned Extracted;
};
const ModeCase kModes[] = {
    {0644, 0644}, {0755, 0755}, {0600, 0600}, {0700, 0700}, {0400, 0400},
    {0640, 0600}, {0750, 0700}, {0444, 0444}, {0664, 0644}, {04755, 0755},
};

// A sanitizer build's stub programs are too large to carry a payload.
bool StubCanCarryAPayload() {
    struct stat st {};
    return ::stat((BinDir() + "/presetup-tty").c_str(), &st) == 0 && st.st_size <= 655359;
}

std::string NameFor(unsigned mode) {
    char name[16];
    std::snprintf(name, sizeof name, "m%04o", mode);
    return name;
}

class FileModes : public ::testing::Test {
protected:
    void SetUp() override {
        oldMask = ::umask(022);
        fs::create_directories(d / "in");
        for (const ModeCase& c : kModes) {
            const std::string path = d / ("in/" + NameFor(c.Source));
            WriteFile(path, TextLike(500, c.Source));
            ASSERT_EQ(::chmod(path.c_str(), c.Source), 0);
        }
    }
    void TearDown() override {
        ::umask(oldMask);
        for (const ModeCase& c : kModes) ::chmod((d / ("in/" + NameFor(c.Source))).c_str(), 0644);
    }
    mode_t oldMask = 0;
    ScratchDir d;
};

}  // namespace

TEST_F(FileModes, CreateThenExtractNeverWidensAccess) {
    for (const char* method : {"none", "lh5"}) {
        SCOPED_TRACE(method);
        const std::string archive = d / (std::string(method) + ".stx");
        RunResult c = RunProgram({StowixPath(), "create", "-q", "-m", method, "-C", d / "in", archive, "."});
        ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
        const std::string out = d / (std::string("out-") + method);
        RunResult x = RunProgram({StowixPath(), "extract", "-q", "-C", out, archive});
        ASSERT_EQ(x.ExitStatus, 0) << x.Stderr;
        for (const ModeCase& m : kModes) {
            SCOPED_TRACE(NameFor(m.Source));
            EXPECT_EQ(ModeOf(out + "/" + NameFor(m.Source)), m.Extracted);
        }
    }
}

// An archive whose writer knew neither bit extracts as it always did.
TEST_F(FileModes, AnArchiveWithoutTheBitsExtractsAsBefore) {
    TStowix component;
    TMemoryStream mem;
    {
        TArchiveWriter w(component, mem, MethodLZH);
        for (uint16_t attributes : {uint16_t(faArchive), uint16_t(faArchive | faReadOnly)}) {
            TMemoryStream src(TextLike(300, attributes));
            w.AddStream(src, src.Size(), attributes == faArchive ? "plain.txt" : "locked.txt", MethodStored,
                        0x2D4E6B2F, attributes);
        }
        w.Finish();
    }
    WriteFile(d / "old.stx", mem.Bytes());
    RunResult x = RunProgram({StowixPath(), "extract", "-q", "-C", d / "old", d / "old.stx"});
    ASSERT_EQ(x.ExitStatus, 0) << x.Stderr;
    EXPECT_EQ(ModeOf(d / "old/plain.txt"), 0644u);
    EXPECT_EQ(ModeOf(d / "old/locked.txt"), 0444u);
}

// The stub expands through the same driver: its private folder and its
// --extract give the same modes.
TEST_F(FileModes, TheStubKeepsThemToo) {
    if (!StubCanCarryAPayload()) GTEST_SKIP() << "this build's stub cannot carry a payload";
    WriteFile(d / "in/oxa_s32.exe", std::string("#!/bin/sh\nexit 0\n"));
    ::chmod((d / "in/oxa_s32.exe").c_str(), 0755);
    WriteFile(d / "data.bin", RandomBytes(100, 1));
    RunResult c = RunProgram({StowixPath(), "create", "-q", "-m", "lh5", "-C", d / "in", d / "p.stx", "."});
    ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
    RunResult p = RunProgram({StowixPath(), "pack", "-q", "-o", d / "setup.bin", "--archive", d / "p.stx", "--data",
                              d / "data.bin", "--stub", BinDir() + "/presetup-tty"});
    ASSERT_EQ(p.ExitStatus, 0) << p.Stderr;
    RunResult x = RunProgram({d / "setup.bin", "--extract", d / "out"});
    ASSERT_EQ(x.ExitStatus, 0) << x.Stderr;
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(NameFor(m.Source));
        EXPECT_EQ(ModeOf(d / ("out/" + NameFor(m.Source))), m.Extracted);
    }
}

}  // namespace stowix
