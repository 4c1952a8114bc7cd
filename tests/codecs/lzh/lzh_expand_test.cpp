// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The expander: hand-made streams, offsets at the window's edges, sizes
// that do not fit the stream, damaged streams.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "codecs/frame/coding_frame.h"
#include "codecs/lzh/lzh.h"
#include "tests/codecs/frame/frame_run.h"
#include "tests/codecs/lzh/lzh_coding.h"

namespace stowix {

using namespace lzhtest;
using testsupport::FromHex;
using testsupport::FromString;
using testsupport::TextLike;
using testsupport::ToHex;

TEST(LzhExpand, HandMadeStreams) {
    struct Case { const char* what; Bytes coded; int32_t size; Bytes plain; };
    const Case cases[] = {
        {"one literal", FromHex("F6 80"), 1, FromString("a")},
        {"match before any output copies the prefilled spaces", StreamWriter().Match(10, 0).Finish(), 10,
         Bytes(10, ' ')},
        {"offset 0 repeats the byte just written", StreamWriter().Literal('a').Match(10, 0).Finish(), 11,
         Bytes(11, 'a')},
        {"offset below the length repeats a pattern", StreamWriter().Literal('a').Literal('b').Match(5, 1).Finish(), 7,
         FromString("abababa")},
        {"longest match", StreamWriter().Literal('z').Match(60, 0).Finish(), 61, Bytes(61, 'z')},
    };
    for (const Case& k : cases) EXPECT_EQ(ToHex(Expand(k.coded, k.size)), ToHex(k.plain)) << k.what;
}

TEST(LzhExpand, OffsetsReachAcrossTheWholeRing) {
    // 4096 literals fill the ring; a match at offset p then copies from the
    // byte written p + 1 positions back, 4095 being the oldest byte.
    Bytes prefix(4096);
    for (std::size_t i = 0; i < prefix.size(); ++i) prefix[i] = static_cast<uint8_t>(i * 37 + i / 256);
    for (unsigned offset : {0u, 1u, 2u, 63u, 64u, 65u, 1000u, 4035u, 4036u, 4094u, 4095u}) {
        StreamWriter w;
        for (uint8_t b : prefix) w.Literal(b);
        w.Match(5, offset);
        Bytes expected = prefix;
        for (int k = 0; k < 5; ++k) expected.push_back(expected[expected.size() - 1 - offset]);
        EXPECT_EQ(Expand(w.Finish(), static_cast<int32_t>(expected.size())), expected) << "offset " << offset;
    }
}

TEST(LzhExpand, SizeDecidesHowMuchIsWritten) {
    const Bytes oneMatch = StreamWriter().Literal('x').Match(60, 0).Finish();
    // The count is checked per symbol, so a last match is written whole.
    EXPECT_EQ(Expand(oneMatch, 2), Bytes(61, 'x'));
    EXPECT_EQ(Expand(Compress(Bytes(60, ' ')), 1), Bytes(60, ' '));
    EXPECT_EQ(Expand(FromHex("F6 80"), -1), Bytes());
    EXPECT_EQ(Expand(FromHex("F6 80"), INT32_MIN), Bytes());

    // Size 0 fetches nothing at all.
    TMemoryStream src(FromHex("F6 80"));
    TMemoryStream dst;
    CodingFrame::Settings s;
    s.Mode = cpExpand;
    s.SourceSize = 2;
    CodingFrame f(src, dst, s);
    LZHExpand(f, 0);
    EXPECT_EQ(f.InputRemaining, 2);
    EXPECT_FALSE(f.InputExhausted);
    f.FlushOutput();
    EXPECT_TRUE(dst.Bytes().empty());
}

TEST(LzhExpand, DamagedStreamsStillGiveTheirSizeAndShortOnesEnd) {
    const Bytes plain = TextLike(30000, 3);
    const Bytes coded = Compress(plain);
    const Bytes cut(coded.begin(), coded.begin() + static_cast<std::ptrdiff_t>(coded.size() / 2));
    Bytes flipped = coded;
    flipped[flipped.size() / 3] ^= 0x10;
    flipped.resize(coded.size() * 4, 0);   // room for the damage to take more bits
    // Any bit sequence decodes: a damaged stream still gives its size.
    int32_t sum = 0;
    Bytes out;
    ASSERT_NO_THROW(out = Expand(flipped, 30000, &sum));
    EXPECT_GE(out.size(), 30000u);
    EXPECT_LT(out.size(), 30060u);
    EXPECT_EQ(Expand(flipped, 30000), out) << "nothing of a run survives into the next";

    // A stream that runs dry long before its size ends there.
    EXPECT_THROW(Expand(cut, 30000), ECutShort);
    EXPECT_THROW(Expand({}, 30000), ECutShort);
    // Past its end the stream reads as zero bits: followed by enough zero
    // bytes, the cut stream decodes to its size, and what was read before
    // the cut is intact.
    Bytes padded = cut;
    padded.resize(coded.size() * 4, 0);
    const Bytes outCut = Expand(padded, 30000);
    EXPECT_GE(outCut.size(), 30000u);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 5000, outCut.begin()));
    EXPECT_NE(outCut, plain);
}

TEST(LzhExpand, CancelledInputLeavesSymbolBitsButBlanksOffsetBits) {
    // A progress handler that cancels makes the refill hand out a 0 first
    // and then the bytes it read, all flagged as the end of the input:
    // symbol codes read those bytes as they come, offsets read zero bits.
    // The byte sum after the run tells the damage.
    auto expandCancelled = [](const Bytes& coded, int32_t size) {
        frametest::FrameRun run;
        run.Progress = [](int32_t& p) { p = -1; };
        return frametest::CodeBytes(coded, run, [size](CodingFrame& f) { LZHExpand(f, size); });
    };
    // The same stream with a 0 in front, and zero bytes behind for the bits
    // a cancelled run reads past its end.
    auto zeroFirst = [](const Bytes& b) {
        Bytes z(b.size() + 1 + 4096, 0);
        std::copy(b.begin(), b.end(), z.begin() + 1);
        return z;
    };
    StreamWriter literals;
    for (uint8_t b : FromString("no match in here")) literals.Literal(b);
    const Bytes onlyLiterals = literals.Finish();
    EXPECT_EQ(expandCancelled(onlyLiterals, 40), Expand(zeroFirst(onlyLiterals), 40));

    const Bytes coded = Compress(TextLike(6000, 4));
    ASSERT_LT(coded.size(), 8192u);  // one refill holds it all
    const Bytes out = expandCancelled(coded, 6000);
    EXPECT_GE(out.size(), 6000u);
    EXPECT_NE(out, Expand(zeroFirst(coded), 6000));
}

}  // namespace stowix
