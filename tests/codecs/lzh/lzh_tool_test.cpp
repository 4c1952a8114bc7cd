// Method lzh through stowix compress / expand, as a user runs them.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

using namespace testsupport;

namespace {
// The range constructor keeps zero bytes, at which a C string would end.
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }
}  // namespace

TEST(LzhTool, KnownStreamsBothWays) {
    struct Case { std::string plain; const char* coded; };
    // The streams can be traced by hand. F6 80 is the nine bits 111101101 of 'a' and seven padding
    // zeros. C5 1D 80 is 11000101 for the match length, 000 for the upper part of offset 59,
    // 111011 for its low six bits, then padding. That match comes first in the stream, so it works
    // only if both sides start with spaces in their history.
    const Case cases[] = {
        {"a", "F6 80"},
        {"abc", "F6 FB BD E0"},
        {std::string(60, ' '), "C5 1D 80"},  // one match of 60 at offset 59
        {"", ""},
    };
    for (const Case& k : cases) {
        // Very short input can grow, as 'a' does from one byte to two, so the size limit has to be
        // off.
        RunResult c = RunProgram({StowixPath(), "compress", "-m", "lzh", "--no-limit"}, k.plain);
        EXPECT_EQ(c.ExitStatus, 0) << c.Stderr;
        EXPECT_EQ(ToHex(FromString(c.Stdout)), ToHex(FromHex(k.coded))) << k.plain;
        const std::string size = std::to_string(k.plain.size());
        RunResult e = RunProgram({StowixPath(), "expand", "-m", "lzh", "-s", size}, AsString(FromHex(k.coded)));
        EXPECT_EQ(e.ExitStatus, 0) << e.Stderr;
        EXPECT_EQ(e.Stdout, k.plain) << k.coded;
    }
}

TEST(LzhTool, FilesRoundTripWithAndWithoutKey) {
    ScratchDir dir;
    const Bytes plain = TextLike(300000, 21);
    WriteFile(dir / "plain", plain);
    const std::string size = std::to_string(plain.size());

    RunResult c = RunProgram({StowixPath(), "compress", "-m", "lzh", dir / "plain", dir / "coded"});
    ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
    EXPECT_LT(ReadFile(dir / "coded").size(), plain.size() / 2);
    RunResult e = RunProgram({StowixPath(), "expand", "-m", "lzh", "-s", size, dir / "coded", dir / "back"});
    ASSERT_EQ(e.ExitStatus, 0) << e.Stderr;
    EXPECT_TRUE(ReadFile(dir / "back") == plain);

    RunResult ck = RunProgram({StowixPath(), "compress", "-m", "lzh", "-k", "0x1234567", dir / "plain", dir / "keyed"});
    ASSERT_EQ(ck.ExitStatus, 0) << ck.Stderr;
    EXPECT_NE(ReadFile(dir / "keyed"), ReadFile(dir / "coded"));
    // Compressing needs only -k to scramble the output; expanding is given the same key and
    // --scrambled as well.
    RunResult ek = RunProgram({StowixPath(), "expand", "-m", "lzh", "-s", size, "-k", "0x1234567", "--scrambled",
                               dir / "keyed", dir / "back2"});
    ASSERT_EQ(ek.ExitStatus, 0) << ek.Stderr;
    EXPECT_TRUE(ReadFile(dir / "back2") == plain);
}

TEST(LzhTool, InputThatDoesNotShrinkFailsAndLeavesNothing) {
    ScratchDir dir;
    WriteFile(dir / "in", RandomBytes(5000, 22));
    // Without --no-limit, output that does not get smaller is refused, and the failed run must not
    // leave a file at the target.
    RunResult r = RunProgram({StowixPath(), "compress", "-m", "lzh", dir / "in", dir / "out"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Stderr, "stowix: Could not compress data\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}
