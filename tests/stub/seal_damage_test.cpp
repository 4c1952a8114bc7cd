// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// A sealed stub that was damaged on its way: a byte flipped anywhere, or
// the file cut short. The stub says the file is corrupt and starts nothing.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace stowix {

using testsupport::BinDir;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::ScratchDir;
using testsupport::StowixPath;
using testsupport::WriteFile;

namespace {
#define SKIP_UNLESS_PACKABLE() \
    if (!testsupport::Packable("presetup-tty")) GTEST_SKIP() << "presetup-tty cannot carry a payload (sanitizer build)"

// A terminal stub packed into dir/setup: its setup program appends "ran"
// to dir/log; `text` adds a text file of that size to the archive.
struct SealedStub {
    ScratchDir dir;
    std::string in = dir / "in", tmp = dir / "tmp", log = dir / "log", stub = dir / "setup";

    // The result of the step that failed, or of the last one.
    testsupport::RunResult Pack(std::size_t text, const testsupport::Bytes& data) {
        std::filesystem::create_directories(in);
        std::filesystem::create_directories(tmp);
        WriteFile(in + "/oxa_s32.exe", "#!/bin/sh\necho ran >> '" + log + "'\n");
        std::string names = "oxa_s32.exe";
        if (text > 0) {
            WriteFile(in + "/oxa.txt", testsupport::TextLike(text, 1));
            names += " oxa.txt";
        }
        WriteFile(dir / "data.bin", data);
        auto r = RunProgram({"/bin/sh", "-c", "cd \"$1\" && \"$2\" create -m lh5 ../p.arc " + names, "sh", in,
                             StowixPath()});
        if (r.ExitStatus != 0) return r;
        return RunProgram({StowixPath(), "pack", "-o", stub, "--archive", dir / "p.arc", "--data", dir / "data.bin",
                           "--stub", BinDir() + "/presetup-tty"});
    }
};
}  // namespace

TEST(SealDamage, FlippedByteOrShortFileStartsNothing) {
    SKIP_UNLESS_PACKABLE();
    SealedStub p;
    auto r = p.Pack(20000, testsupport::RandomBytes(20000, 2));
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    const ScratchDir& dir = p.dir;
    const std::string &tmp = p.tmp, &log = p.log, &stub = p.stub;
    r = RunProgram({StowixPath(), "info", stub});
    if (r.Stdout.find("holds") == std::string::npos) GTEST_SKIP() << "the packer writes no seal";
    const auto good = ReadFile(stub);
    const std::vector<std::string> env = {"TMP=" + tmp, "STOWIX_NO_PAUSE=1"};

    // The intact stub runs.
    r = RunProgram({stub, "--yes"}, "", env);
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    ASSERT_EQ(ReadFile(log), testsupport::FromString("ran\n"));
    std::filesystem::remove(log);

    // A byte flipped in the image's tail, the texts, the archive, the data,
    // the seal; the file cut inside the data.
    const std::size_t n = good.size();
    struct Case {
        const char* what;
        testsupport::Bytes file;
    } cases[] = {
        {"texts", good}, {"archive", good}, {"data", good}, {"just before the trailer", good},
        {"cut short", testsupport::Bytes(good.begin(), good.end() - 5000)},
    };
    cases[0].file[n - 20000 - 300] ^= 0x01;  // inside the archive's entries, past the image
    cases[1].file[n - 20000 - 100] ^= 0x20;
    cases[2].file[n - 10000] ^= 0x80;
    cases[3].file[n - 5] ^= 0x01;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(stub, c.file);
        ::chmod(stub.c_str(), 0755);
        r = RunProgram({stub, "--yes"}, "", env);
        EXPECT_EQ(r.ExitStatus, 1) << r.Stderr;
        // Cut at the end, the file has lost its trailer too: there is no
        // payload to speak of, which one line says instead of the box.
        const std::string said =
            std::string(c.what) == "cut short" ? "nothing to install" : "File corrupted! Try download again!";
        EXPECT_NE(r.Stderr.find(said), std::string::npos) << r.Stderr;
        // ... and a line says why.
        if (std::string(c.what) != "cut short") {
            EXPECT_NE(r.Stderr.find("the seal does not hold: "), std::string::npos) << r.Stderr;
        }
        EXPECT_EQ(::access(log.c_str(), F_OK), -1);
        EXPECT_TRUE(std::filesystem::is_empty(tmp));
        // --check says so too, and --extract writes nothing.
        EXPECT_EQ(RunProgram({stub, "--check"}).ExitStatus, 1);
        EXPECT_EQ(RunProgram({stub, "--extract", dir / "out"}).ExitStatus, 1);
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
}

// Without a seal there is nothing to hold the file to: the run goes on as
// the texts and blobs allow, spare bytes in front of the trailer included,
// and --check runs every check but cannot vouch for the file.
TEST(SealDamage, UnsealedStubRunsAndCheckSaysNoSeal) {
    SKIP_UNLESS_PACKABLE();
    SealedStub p;
    auto r = p.Pack(0, testsupport::RandomBytes(1000, 3));
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    const ScratchDir& dir = p.dir;
    const std::string &tmp = p.tmp, &log = p.log, &stub = p.stub;
    const auto good = ReadFile(stub);
    // The seal's magic changed: no seal is present, and the tail and the
    // seal are spare bytes in front of the trailer.
    auto unsealed = good;
    unsealed[good.size() - 36] = 's';
    WriteFile(stub, unsealed);
    ::chmod(stub.c_str(), 0755);
    r = RunProgram({stub, "--yes"}, "", {"TMP=" + tmp, "STOWIX_NO_PAUSE=1"});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(ReadFile(log), testsupport::FromString("ran\n"));
    r = RunProgram({stub, "--check"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stdout.find("seal:     none"), std::string::npos) << r.Stdout;
    EXPECT_NE(r.Stdout.find("entry:    oxa_s32.exe: ok"), std::string::npos) << r.Stdout;
    EXPECT_NE(r.Stderr.find("no seal"), std::string::npos) << r.Stderr;
    EXPECT_EQ(RunProgram({stub, "--list"}).ExitStatus, 0);
    EXPECT_EQ(RunProgram({stub, "--extract", dir / "out"}).ExitStatus, 0);
}

}  // namespace stowix
