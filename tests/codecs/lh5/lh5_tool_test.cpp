// stowix compress / expand with method 4, run as a user runs them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

using namespace testsupport;

namespace {
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }
}  // namespace

// Fixed byte strings pin each direction by itself, so a mistake made alike in coder and expander
// cannot pass as it would in a round trip. The smallest inputs grow, "a" from 1 byte to 7, which
// is why compress runs with --no-limit.
TEST(LH5Tool, ExactStreamsBothWays) {
    struct Case { std::string plain; const char* coded; };
    const Case cases[] = {
        {"a", "00 01 00 00 06 10 00"},
        {"abc", "00 03 28 08 44 C9 13 58 02 60"},
        {std::string(10, 'a'), "00 02 20 04 30 71 36 48 40 10"},
    };
    for (const Case& k : cases) {
        RunResult c = RunProgram({StowixPath(), "compress", "-m", "lh5", "--no-limit"}, k.plain);
        EXPECT_EQ(c.ExitStatus, 0) << c.Stderr;
        // FromHex and ToHex bring the spaced literal to the spelling used for the program's
        // output, and a mismatch prints as readable hex.
        EXPECT_EQ(ToHex(FromString(c.Stdout)), ToHex(FromHex(k.coded))) << k.plain;
        RunResult e = RunProgram({StowixPath(), "expand", "-m", "lh5", "-s", std::to_string(k.plain.size())},
                                 AsString(FromHex(k.coded)));
        EXPECT_EQ(e.ExitStatus, 0) << e.Stderr;
        EXPECT_EQ(e.Stdout, k.plain);
    }
}

TEST(LH5Tool, FilesRoundTripAndIncompressibleInputFails) {
    ScratchDir dir;
    const Bytes plain = TextLike(200000, 3);
    WriteFile(dir / "plain", plain);
    RunResult c = RunProgram({StowixPath(), "compress", "-m", "lh5", dir / "plain", dir / "coded"});
    // The steps below read this file, so a failed run has to stop the test here.
    ASSERT_EQ(c.ExitStatus, 0) << c.Stderr;
    EXPECT_LT(ReadFile(dir / "coded").size(), plain.size() / 2);
    RunResult e = RunProgram({StowixPath(), "expand", "-m", "lh5", "-s", "200000", dir / "coded", dir / "back"});
    ASSERT_EQ(e.ExitStatus, 0) << e.Stderr;
    EXPECT_TRUE(ReadFile(dir / "back") == plain);

    // Random bytes leave nothing to shorten, and this run has no --no-limit: the program has to
    // exit with 1, print this exact message and leave no output file behind.
    WriteFile(dir / "noise", RandomBytes(5000, 4));
    RunResult n = RunProgram({StowixPath(), "compress", "-m", "lh5", dir / "noise", dir / "noise.lh5"});
    EXPECT_EQ(n.ExitStatus, 1);
    EXPECT_EQ(n.Stderr, "stowix: Could not compress data\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "noise.lh5"));

    // With a key the coded bytes are scrambled; the key unscrambles them.
    RunResult k = RunProgram({StowixPath(), "compress", "-m", "lh5", "-k", "0x1F2E3D4C", dir / "plain", dir / "locked"});
    ASSERT_EQ(k.ExitStatus, 0) << k.Stderr;
    // Both files come from the same plain text, so the key alone has to account for the
    // difference.
    EXPECT_NE(ReadFile(dir / "locked"), ReadFile(dir / "coded"));
    RunResult u = RunProgram({StowixPath(), "expand", "-m", "lh5", "-s", "200000", "-k", "0x1F2E3D4C", "--scrambled",
                              dir / "locked", dir / "unlocked"});
    ASSERT_EQ(u.ExitStatus, 0) << u.Stderr;
    EXPECT_TRUE(ReadFile(dir / "unlocked") == plain);

    // A stream with a bad table names the problem.
    RunResult bad = RunProgram({StowixPath(), "expand", "-m", "lh5", "-s", "10"}, AsString(FromHex("00 01 08 00 00 00")));
    EXPECT_EQ(bad.ExitStatus, 1);
    EXPECT_EQ(bad.Stderr, "stowix: Bad decode table in archive!\n");
}
