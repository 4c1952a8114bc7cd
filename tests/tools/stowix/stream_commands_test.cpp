// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// stowix compress / expand, run as a user runs them: the same cases over
// every method the tool codes, then what does not depend on the method.
// Exact streams are the codecs' business; here a few show that the tool
// passes the bytes through untouched.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/test_support.h"

namespace stowix {

using namespace testsupport;

namespace {
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct KnownStream {
    Bytes plain;
    const char* coded;
};

struct MethodCase {
    const char* name;                  // as -m takes it
    std::vector<KnownStream> known;    // compress --no-limit gives coded; expand gives plain back
    Bytes text;                        // a file that round-trips, with and without a key
    bool textHalves;                   // ... and codes to less than half its size
    Bytes noGain;                      // an input whose coding would not be smaller
};

std::vector<MethodCase> Methods() {
    return {
        {"rle", {{FromHex("41 41 41 41 41"), "41 94 05"}, {{}, ""}}, TextLike(50000, 5), false, Bytes(100, 0x94)},
        {"lzh", {{FromString("a"), "F6 80"}, {{}, ""}}, TextLike(300000, 21), true, RandomBytes(5000, 22)},
        {"lh5", {{FromString("a"), "00 01 00 00 06 10 00"}, {{}, ""}}, TextLike(200000, 3), true, RandomBytes(5000, 4)},
    };
}

// Test names and failure messages show the method by its name.
void PrintTo(const MethodCase& m, std::ostream* os) { *os << m.name; }

class StreamCommandsByMethod : public ::testing::TestWithParam<MethodCase> {};

std::string CaseName(const ::testing::TestParamInfo<MethodCase>& info) { return info.param.name; }
}  // namespace

INSTANTIATE_TEST_SUITE_P(EveryMethod, StreamCommandsByMethod, ::testing::ValuesIn(Methods()), CaseName);

TEST_P(StreamCommandsByMethod, KnownStreamsThroughStandardInputAndOutput) {
    const MethodCase& m = GetParam();
    for (const KnownStream& k : m.known) {
        RunResult c = RunProgram({StowixPath(), "compress", "-m", m.name, "--no-limit"}, AsString(k.plain));
        EXPECT_EQ(c.ExitStatus, 0) << c.Stderr;
        EXPECT_EQ(ToHex(FromString(c.Stdout)), ToHex(FromHex(k.coded))) << ToHex(k.plain);
        const std::string size = std::to_string(k.plain.size());
        RunResult e = RunProgram({StowixPath(), "expand", "-m", m.name, "-s", size}, AsString(FromHex(k.coded)));
        EXPECT_EQ(e.ExitStatus, 0) << e.Stderr;
        EXPECT_EQ(ToHex(FromString(e.Stdout)), ToHex(k.plain)) << k.coded;
    }
}

TEST_P(StreamCommandsByMethod, FilesRoundTripWithAndWithoutKeyAndExpandReportsTheByteSum) {
    const MethodCase& m = GetParam();
    ScratchDir dir;
    WriteFile(dir / "plain", m.text);
    const std::string size = std::to_string(m.text.size());

    RunResult c = RunProgram({StowixPath(), "compress", "-m", m.name, dir / "plain", dir / "coded"});
    ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
    if (m.textHalves) {
        EXPECT_LT(ReadFile(dir / "coded").size(), m.text.size() / 2);
    }
    RunResult e = RunProgram({StowixPath(), "expand", "-m", m.name, "-s", size, dir / "coded", dir / "back"});
    ASSERT_EQ(e.ExitStatus, 0) << e.Stderr;
    EXPECT_TRUE(ReadFile(dir / "back") == m.text);

    // The key is taken as a decimal or a hexadecimal number alike.
    RunResult ck = RunProgram({StowixPath(), "compress", "-m", m.name, "-k", "305419896", dir / "plain", dir / "keyed"});
    ASSERT_EQ(ck.ExitStatus, 0) << ck.Stderr;
    EXPECT_NE(ReadFile(dir / "keyed"), ReadFile(dir / "coded"));
    RunResult ek = RunProgram({StowixPath(), "expand", "-m", m.name, "-s", size, "-k", "0x12345678", "--scrambled", "-v",
                               dir / "keyed", dir / "unkeyed"});
    ASSERT_EQ(ek.ExitStatus, 0) << ek.Stderr;
    EXPECT_TRUE(ReadFile(dir / "unkeyed") == m.text);
    uint32_t sum = 0;
    for (uint8_t b : m.text) sum += b;
    EXPECT_NE(ek.Stderr.find("byte sum " + std::to_string(sum)), std::string::npos) << ek.Stderr;
}

TEST_P(StreamCommandsByMethod, InputThatDoesNotShrinkFailsAndLeavesNothing) {
    const MethodCase& m = GetParam();
    ScratchDir dir;
    WriteFile(dir / "in", m.noGain);
    RunResult r = RunProgram({StowixPath(), "compress", "-m", m.name, dir / "in", dir / "out"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Stderr, "stowix: Could not compress data\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    // Nothing else is left behind in the folder either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(StreamCommands, DamagedStreamFailsWithOneLineNamingTheProblem) {
    // Method 4 refuses a code table that describes no code; the other
    // methods expand whatever they are given.
    RunResult r = RunProgram({StowixPath(), "expand", "-m", "lh5", "-s", "10"}, AsString(FromHex("00 01 08 00 00 00")));
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Stderr, "stowix: Bad decode table in archive!\n");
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

TEST(StreamCommands, CompressionLevelsOfLh5) {
    ScratchDir dir;
    const Bytes text = TextLike(200000, 5);
    WriteFile(dir / "plain", text);
    const std::string size = std::to_string(text.size());
    RunResult def = RunProgram({StowixPath(), "compress", "-m", "lh5", dir / "plain", dir / "default"});
    ASSERT_EQ(def.ExitStatus, 0) << def.Stderr;
    for (int level = 1; level <= 9; ++level) {
        SCOPED_TRACE(level);
        const std::string n = std::to_string(level);
        // -N and --level N are the same option.
        RunResult a = RunProgram({StowixPath(), "compress", "-m", "lh5", "-" + n, dir / "plain", dir / ("a" + n)});
        RunResult b = RunProgram({StowixPath(), "compress", "--level", n, "-m", "lh5", dir / "plain", dir / ("b" + n)});
        ASSERT_EQ(a.ExitStatus, 0) << a.Stderr;
        ASSERT_EQ(b.ExitStatus, 0) << b.Stderr;
        EXPECT_EQ(ReadFile(dir / ("a" + n)), ReadFile(dir / ("b" + n)));
        if (level == 6) {
            EXPECT_EQ(ReadFile(dir / "a6"), ReadFile(dir / "default"));
        }
        RunResult e = RunProgram({StowixPath(), "expand", "-m", "lh5", "-s", size, dir / ("a" + n), dir / "back"});
        ASSERT_EQ(e.ExitStatus, 0) << e.Stderr;
        EXPECT_TRUE(ReadFile(dir / "back") == text);
    }
    EXPECT_LT(ReadFile(dir / "a9").size(), ReadFile(dir / "a6").size());

    const std::vector<std::vector<std::string>> refused = {
        {"compress", "-m", "lh5", "--level", "0"},
        {"compress", "-m", "lh5", "--level", "10"},
        {"compress", "-m", "lh5", "--level", "fast"},
        {"compress", "-m", "lh5", "-1", "-9"},
        {"compress", "-m", "lzh", "-9"},
        {"compress", "-m", "rle", "--level=5"},
    };
    for (auto args : refused) {
        args.insert(args.begin(), StowixPath());
        args.insert(args.end(), {dir / "plain", dir / "out"});
        RunResult r = RunProgram(args);
        EXPECT_EQ(r.ExitStatus, 2) << args[3] << " " << args[4];
        EXPECT_EQ(std::count(r.Stderr.begin(), r.Stderr.end(), '\n'), 1) << r.Stderr;
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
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

}  // namespace stowix
