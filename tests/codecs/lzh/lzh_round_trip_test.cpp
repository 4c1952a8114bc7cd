// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Compress then expand: the input comes back, and the byte sum the frame
// reports is the input's.

#include <gtest/gtest.h>

#include <string>

#include "tests/codecs/lzh/lzh_coding.h"

namespace stowix {

using namespace lzhtest;
using testsupport::RandomBytes;
using testsupport::TextLike;
using testsupport::ByteSum;
using testsupport::PeriodicBytes;

namespace {

// Machine-code-like bytes: little-endian words from a few slowly moving
// counters, opcode-like runs from a small alphabet, and stretches of noise.
Bytes BinaryLike(std::size_t n, uint32_t seed) {
    Bytes out;
    out.reserve(n + 64);
    const Bytes noise = RandomBytes(n, seed);
    uint32_t counter = 0x401000;
    std::size_t k = 0;
    while (out.size() < n) {
        const uint8_t sel = noise[k++ % noise.size()];
        if (sel < 100) {
            counter += sel % 16;
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(counter >> (8 * b)));
        } else if (sel < 200) {
            static const uint8_t ops[] = {0x48, 0x89, 0x8B, 0xE8, 0xC3, 0x00, 0xFF, 0x0F, 0x85};
            for (int b = 0; b < 3; ++b) out.push_back(ops[noise[k++ % noise.size()] % 9]);
        } else {
            for (int b = 0; b < 7; ++b) out.push_back(noise[k++ % noise.size()]);
        }
    }
    out.resize(n);
    return out;
}

}  // namespace

TEST(LzhRoundTrip, InputsComeBackWhole) {
    // shrinks: the stream must come out shorter than the input. Random data
    // repeated with a period of 4095 or 4096 lies beyond the farthest match
    // (4036 bytes back), so it does not shrink; with 4036 it nearly vanishes.
    struct Case { std::string what; Bytes plain; bool shrinks = false; };
    const Case cases[] = {
        {"empty", {}},
        {"1 byte", {0x7F}},
        {"59 bytes", TextLike(59, 1)},
        {"60 bytes", TextLike(60, 2)},
        {"61 bytes", TextLike(61, 3)},
        {"60 spaces then text", [] { Bytes b(60, ' '); Bytes t = TextLike(500, 4); b.insert(b.end(), t.begin(), t.end()); return b; }()},
        {"a run of 1000 equal bytes", Bytes(1000, 'x'), true},
        {"a run of zeros longer than the window", Bytes(10000, 0), true},
        {"all 256 byte values, twice", [] { Bytes b; for (int r = 0; r < 2; ++r) for (int i = 0; i < 256; ++i) b.push_back(static_cast<uint8_t>(i)); return b; }()},
        {"period 4036 (the farthest match)", PeriodicBytes(20000, 4036, 5), true},
        {"period 4095", PeriodicBytes(20000, 4095, 6)},  // no shorter: see above
        {"period 4096", PeriodicBytes(20000, 4096, 7)},
        {"period 3", PeriodicBytes(20000, 3, 8), true},
        {"random", RandomBytes(100000, 9)},
        {"text, past several rebuilds of the model", TextLike(3000000, 10), true},
        {"binary", BinaryLike(2000000, 11), true},
    };
    for (const Case& k : cases) {
        const Bytes coded = Compress(k.plain);
        int32_t sum = 0;
        const Bytes back = Expand(coded, static_cast<int32_t>(k.plain.size()), &sum);
        ASSERT_EQ(back.size(), k.plain.size()) << k.what;
        EXPECT_TRUE(back == k.plain) << k.what;
        EXPECT_EQ(static_cast<uint32_t>(sum), ByteSum(k.plain)) << k.what;
        if (k.shrinks) {
            EXPECT_LT(coded.size(), k.plain.size()) << k.what;
        }
        EXPECT_EQ(Compress(k.plain), coded) << k.what << ": the same input codes the same way twice";
    }
}

}  // namespace stowix
