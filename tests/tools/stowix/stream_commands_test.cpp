// stowix compress / expand, run as a user runs them.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "tests/support/test_support.h"

using namespace testsupport;

namespace {
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }
}  // namespace

TEST(StreamCommands, RunLengthExamplesThroughTheTool) {
    struct Case { const char* plain; const char* coded; };
    const Case cases[] = {
        {"41 41 41 41 41", "41 94 05"},
        {"41 41 42", "41 41 42"},
        {"41 41 41 42 42 42", "41 94 03 42 94 03"},
        {"94", "94 00"},
        {"94 94 94", "94 00 94 00 94 00"},
        {"00 00", "00 00"},
        {"41 41 41 94 94", "41 94 03 94 00 94 00"},
        {"", ""},
    };
    for (const Case& k : cases) {
        RunResult c = RunProgram({StowixPath(), "compress", "-m", "rle", "--no-limit"}, AsString(FromHex(k.plain)));
        EXPECT_EQ(c.ExitStatus, 0) << c.Stderr;
        EXPECT_EQ(ToHex(FromString(c.Stdout)), ToHex(FromHex(k.coded))) << k.plain;
        RunResult e = RunProgram({StowixPath(), "expand", "-m", "rle"}, AsString(FromHex(k.coded)));
        EXPECT_EQ(e.ExitStatus, 0) << e.Stderr;
        EXPECT_EQ(ToHex(FromString(e.Stdout)), ToHex(FromHex(k.plain))) << k.coded;
    }
    RunResult c = RunProgram({StowixPath(), "compress", "-m", "rle", "--no-limit"}, std::string(300, 'A'));
    EXPECT_EQ(ToHex(FromString(c.Stdout)), "41 94 FF 41 94 2D");
}

TEST(StreamCommands, IncompressibleInputFailsAndLeavesNoOutput) {
    ScratchDir dir;
    WriteFile(dir / "in", Bytes(100, 0x94));
    RunResult r = RunProgram({StowixPath(), "compress", "-m", "rle", dir / "in", dir / "out"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Stderr, "stowix: Could not compress data\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    // Nothing else is left behind in the folder either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(StreamCommands, KeyScramblesAndExpandReportsTheByteSum) {
    ScratchDir dir;
    Bytes plain = TextLike(50000, 5);
    WriteFile(dir / "plain", plain);
    RunResult c = RunProgram({StowixPath(), "compress", "-m", "rle", "-k", "305419896", dir / "plain", dir / "coded"});
    ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
    RunResult plainCoded = RunProgram({StowixPath(), "compress", "-m", "rle", dir / "plain"});
    EXPECT_NE(ReadFile(dir / "coded"), FromString(plainCoded.Stdout));

    RunResult e = RunProgram({StowixPath(), "expand", "-m", "rle", "-s", "50000", "-k", "0x12345678", "--scrambled", "-v",
                       dir / "coded", dir / "back"});
    ASSERT_EQ(e.ExitStatus, 0) << e.Stderr;
    EXPECT_EQ(ReadFile(dir / "back"), plain);
    uint32_t sum = 0;
    for (uint8_t b : plain) sum += b;
    EXPECT_NE(e.Stderr.find("byte sum " + std::to_string(sum)), std::string::npos) << e.Stderr;
}

TEST(StreamCommands, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> calls = {
        {"compress"},
        {"compress", "-m", "zip"},
        {"compress", "-m", "rle", "a", "b", "c"},
        {"expand", "-m", "lzh"},
        {"expand", "-m", "rle", "-s", "-4"},
        {"expand", "-m", "rle", "--scrambled"},
        {"frobnicate"},
        {},
    };
    for (auto args : calls) {
        args.insert(args.begin(), StowixPath());
        RunResult r = RunProgram(args);
        EXPECT_EQ(r.ExitStatus, 2) << args.size();
        EXPECT_FALSE(r.Stderr.empty());
    }
    RunResult h = RunProgram({StowixPath(), "compress", "--help"});
    EXPECT_EQ(h.ExitStatus, 0);
    EXPECT_NE(h.Stdout.find("usage: stowix compress"), std::string::npos);
}

TEST(StreamCommands, MissingInputNamesTheFile) {
    RunResult r = RunProgram({StowixPath(), "expand", "-m", "rle", "/nonexistent/in.bin"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stderr.find("/nonexistent/in.bin"), std::string::npos);
}

TEST(StreamCommands, DeviceOutputIsWrittenInPlaceNotReplaced) {
    ScratchDir dir;
    std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader drains the FIFO; the tool must write into it, not rename a
    // regular file over it.
    WriteFile(fifo + ".in", std::string("AAAAA"));
    RunResult r = RunProgram({"/bin/sh", "-c",
                    "cat \"$1\" > \"$1.out\" & \"$0\" compress -m rle --no-limit \"$1.in\" \"$1\"; s=$?; wait; exit $s",
                    StowixPath(), fifo});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(ToHex(ReadFile(fifo + ".out")), "41 94 05");
}
