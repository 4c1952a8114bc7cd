// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Method 4's compression levels: the default level's streams are those of
// the plain compressor, every level's streams expand to their input across
// window slides, refills and block limits, the levels order by size, and
// each level keeps the frame's output allowance.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/frame/coding_errors.h"
#include "codecs/lh5/lh5.h"
#include "tests/codecs/lh5/lh5_test_util.h"
#include "tests/support/test_support.h"

namespace stowix {

using testsupport::Bytes;
using testsupport::FromHex;
using testsupport::ToHex;
using testsupport::PeriodicBytes;
using namespace lh5test;

namespace {

// Text with runs of one byte and stretches of noise between.
Bytes Mixed(std::size_t n, uint32_t seed) {
    Bytes b = testsupport::TextLike(n / 2, seed);
    b.insert(b.end(), 3000, 0);
    Bytes noise = testsupport::RandomBytes(n / 4, seed + 1);
    b.insert(b.end(), noise.begin(), noise.end());
    Bytes more = testsupport::TextLike(n - b.size() % n, seed + 2);
    b.insert(b.end(), more.begin(), more.end());
    b.resize(n);
    return b;
}

struct Case {
    std::string name;
    Bytes plain;
};

std::vector<Case> Inputs() {
    return {
        {"one byte", Bytes(1, 0x61)},
        {"two bytes", Bytes{0xFF, 0x00}},
        {"abc", testsupport::FromString("abc")},
        {"ten equal", Bytes(10, 'a')},
        {"300 equal", Bytes(300, 'x')},
        {"70000 equal", Bytes(70000, 0)},
        {"7936 bytes of text", testsupport::TextLike(7936, 2)},
        {"16128 bytes of text", testsupport::TextLike(16128, 4)},
        // Matches at the farthest distance, across refills of the window.
        {"period 8191", PeriodicBytes(9 * 8191 + 77, 8191, 6)},
        {"period 8192", PeriodicBytes(3 * 8192 + 5, 8192, 7)},
        {"random", testsupport::RandomBytes(50000, 8)},
        // Past the fast levels' 64 KiB refills and the optimal levels'
        // 128 KiB chunks, with blocks of many sizes.
        {"text and noise, 400 KB", Mixed(400000, 9)},
    };
}

}  // namespace

TEST(LH5Levels, DefaultLevelGivesTheDefaultStreams) {
    for (const Case& k : Inputs()) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(CompressAtLevel(k.plain, LH5DefaultLevel), Compress(k.plain));
    }
}

TEST(LH5Levels, EveryLevelRoundTrips) {
    for (int level = LH5MinLevel; level <= LH5MaxLevel; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_TRUE(CompressAtLevel({}, level).empty());   // empty input: nothing at all
        // One literal is one block at every level.
        EXPECT_EQ(ToHex(CompressAtLevel(testsupport::FromString("a"), level)), ToHex(FromHex("00 01 00 00 06 10 00")));
        for (const Case& k : Inputs()) {
            SCOPED_TRACE(k.name);
            const Bytes coded = CompressAtLevel(k.plain, level);
            const Bytes back = Expand(coded, static_cast<int32_t>(k.plain.size()));
            EXPECT_TRUE(back == k.plain) << back.size() << " bytes back of " << k.plain.size();
            EXPECT_EQ(CompressAtLevel(k.plain, level), coded) << "a second run differs";
        }
    }
}

TEST(LH5Levels, LevelsOutsideTheRangeAreTheNearestOne) {
    const Bytes plain = Mixed(100000, 3);
    EXPECT_EQ(CompressAtLevel(plain, 0), CompressAtLevel(plain, 1));
    EXPECT_EQ(CompressAtLevel(plain, -5), CompressAtLevel(plain, 1));
    EXPECT_EQ(CompressAtLevel(plain, 10), CompressAtLevel(plain, 9));
}

// (How much smaller, and how the fast levels compare, is measured on real
// text and programs by bench/compare.)
TEST(LH5Levels, BestLevelsCodeSmallerThanTheDefault) {
    const Bytes text = testsupport::TextLike(1 << 20, 11);
    const std::size_t normal = CompressAtLevel(text, 6).size();
    const std::size_t best = CompressAtLevel(text, 9).size();
    EXPECT_LT(best, normal);
    for (int level = 7; level <= 9; ++level) EXPECT_LT(CompressAtLevel(text, level).size(), normal) << level;
}

TEST(LH5Levels, OutputAllowanceHoldsAtEveryLevel) {
    const Bytes noise = testsupport::RandomBytes(20000, 12);
    for (int level = LH5MinLevel; level <= LH5MaxLevel; ++level) {
        frametest::FrameRun run;
        run.Mode = cpCompress;   // the output may not grow past the input
        EXPECT_THROW(frametest::CodeBytes(noise, run, [level](CodingFrame& f) { LH5CompressLevel(f, level); }),
                     EUnableToCompress)
            << "level " << level;
    }
}

}  // namespace stowix
