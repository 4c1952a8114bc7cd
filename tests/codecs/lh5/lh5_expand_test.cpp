// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Method 4 expander on hand-made streams: block structure, the end of the
// data, and every kind of table that must be refused.

#include <gtest/gtest.h>

#include <string>

#include "codecs/frame/coding_errors.h"
#include "codecs/lh5/lh5.h"
#include "platform/rtl/streams.h"
#include "tests/codecs/frame/frame_run.h"
#include "tests/codecs/lh5/lh5_test_util.h"
#include "tests/support/test_support.h"

namespace stowix {

using testsupport::Bytes;
using namespace lh5test;

namespace {

// Block header pieces.
BitWriter& SingleLiteralBlock(BitWriter& w, unsigned count, unsigned sym) {
    return w.Put(16, count).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, sym).Put(4, 0).Put(4, 0);
}

// A block with the two char codes 97 ('a', code 0) and 508 (a match of 255,
// code 1) and a position code of the one symbol 0 (distance 1). The
// code-length code has symbols 2 (long zero run, code 0) and 3 (length 1,
// code 1).
BitWriter& LiteralAndMatchHeader(BitWriter& w, unsigned count) {
    w.Put(16, count);
    w.Put(5, 4).PtLength(0).PtLength(0).PtLength(1).Put(2, 0).PtLength(1);
    w.Put(9, 509);
    w.Put(1, 0).Put(9, 97 - 20);        // zeros 0..96
    w.Put(1, 1);                        // 97: length 1
    w.Put(1, 0).Put(9, 410 - 20);       // zeros 98..507
    w.Put(1, 1);                        // 508: length 1
    return w.Put(4, 0).Put(4, 0);
}

Bytes WithZeros(Bytes b, std::size_t n) {
    b.resize(b.size() + n, 0);
    return b;
}

class CountingSource : public TMemoryStream {
public:
    explicit CountingSource(std::vector<uint8_t> b) : TMemoryStream(std::move(b)) {}
    int32_t Read(void* b, int32_t n) override {
        ++reads;
        return TMemoryStream::Read(b, n);
    }
    int reads = 0;
};

}  // namespace

TEST(LH5Expand, HandMadeBlocks) {
    BitWriter thousandA;
    SingleLiteralBlock(thousandA, 1000, 'A');

    BitWriter spaces;   // the first code is a match of 10 at distance 1
    spaces.Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 256 + 7).Put(4, 0).Put(4, 0);

    BitWriter aMatch;   // 'a', then 255 more from one byte back
    LiteralAndMatchHeader(aMatch, 2).Put(1, 0).Put(1, 1);

    BitWriter full;     // a count of 0 is a block of 65,536 codes; then 'B'
    SingleLiteralBlock(full, 0, 'A');
    SingleLiteralBlock(full, 1, 'B');

    BitWriter far;      // 'B', 8191 'A', then a match of 3 from 8192 bytes back
    SingleLiteralBlock(far, 1, 'B');
    SingleLiteralBlock(far, 8191, 'A');
    far.Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 256).Put(4, 0).Put(4, 13).Put(12, 0xFFF);

    struct Case { const char* name; Bytes stream; int32_t size; std::string want; };
    const Case cases[] = {
        {"one-symbol char code takes no bits", thousandA.Finish(), 1000, std::string(1000, 'A')},
        {"a match before any byte copies spaces", spaces.Finish(), 10, std::string(10, ' ')},
        {"a match at distance 1 repeats the last byte", aMatch.Finish(), 256, std::string(256, 'a')},
        {"a last match past the size is written whole", aMatch.Finish(), 100, std::string(256, 'a')},
        {"block count 0 means 65,536 codes", full.Finish(), 65537, std::string(65536, 'A') + "B"},
        // A header of zero bits: 65,536 codes of byte 0.
        {"zero bits after the data", WithZeros(full.Finish(), 16), 65540,
         std::string(65536, 'A') + "B" + std::string(3, '\0')},
        {"distance 8192 reaches the byte about to be overwritten", far.Finish(), 8195,
         "B" + std::string(8191, 'A') + "BAA"},
        {"negative size", thousandA.Finish(), -5, ""},
    };
    for (const Case& k : cases) {
        Bytes got;
        EXPECT_NO_THROW(got = Expand(k.stream, k.size)) << k.name;
        EXPECT_TRUE(std::string(got.begin(), got.end()) == k.want) << k.name;
    }
    // Without the zero bytes that last header lies past the end of the data.
    EXPECT_THROW(Expand(full.Finish(), 65540), ECutShort);
}

TEST(LH5Expand, SizeZeroReadsNothing) {
    CountingSource src(Bytes(100, 0xFF));
    TMemoryStream dst;
    const int32_t sum = frametest::RunOnFrame(dst, src, 100, {}, [](CodingFrame& f) { LH5Expand(f, 0); });
    EXPECT_EQ(src.reads, 0);
    EXPECT_TRUE(dst.Bytes().empty());
    EXPECT_EQ(sum, 0);
}

TEST(LH5Expand, StreamCutShortEndsWhereTheDataEnds) {
    const Bytes plain = testsupport::TextLike(30000, 11);
    const Bytes coded = Compress(plain);
    // Cut among the codes of the block, and before the first byte: the
    // decoder runs out of bits long before the size and stops there.
    for (std::size_t keep : {coded.size() / 2, coded.size() - 16, std::size_t{0}}) {
        Bytes cut(coded.begin(), coded.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_THROW(Expand(cut, 30000), ECutShort) << keep;
        // Followed by zero bytes instead, the missing bits read as zeros and
        // the output has its full size; what lay before the cut is intact.
        Bytes got;
        ASSERT_NO_THROW(got = Expand(WithZeros(cut, 40000), 30000)) << keep;
        EXPECT_GE(got.size(), 30000u) << keep;   // a last match is written whole
        EXPECT_LE(got.size(), 30000u + 255) << keep;
        if (keep > 0) {
            EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 1000, got.begin())) << keep;
        }
    }
}

TEST(LH5Expand, TablesOutsideTheFormatAreRefused) {
    auto validNT = [](BitWriter& w) -> BitWriter& { return w.Put(5, 0).Put(5, 0); };   // one symbol 0
    auto singleChar = [](BitWriter& w) -> BitWriter& { return w.Put(9, 0).Put(9, 'x'); };
    auto ntOne = [](BitWriter& w, unsigned sym) -> BitWriter& { return w.Put(5, 0).Put(5, sym); };

    struct Case { const char* name; BitWriter w; };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto build) {
        BitWriter w;
        w.Put(16, 1);
        build(w);
        cases.push_back({name, w});
    };
    add("code-length length above 16",
        [&](BitWriter& w) { w.Put(5, 3).PtLength(1).PtLength(17).PtLength(17).Put(2, 0); });
    add("code-length single symbol beyond 18", [&](BitWriter& w) { ntOne(w, 19); });
    add("code-length single symbol 31", [&](BitWriter& w) { ntOne(w, 31); });
    add("code-length code incomplete", [&](BitWriter& w) { w.Put(5, 1).PtLength(1); });
    add("char single symbol 510", [&](BitWriter& w) { validNT(w).Put(9, 0).Put(9, 510); });
    add("char single symbol 511", [&](BitWriter& w) { validNT(w).Put(9, 0).Put(9, 511); });
    add("511 char lengths", [&](BitWriter& w) { validNT(w).Put(9, 511); });
    add("zero run past entry 509", [&](BitWriter& w) { ntOne(w, 2).Put(9, 510).Put(9, 500 - 20); });
    add("short zero runs past entry 509", [&](BitWriter& w) {
        ntOne(w, 1).Put(9, 510);
        for (int i = 0; i < 29; ++i) w.Put(4, 15);   // 29 runs of 18 = 522 zeros
    });
    add("char code incomplete", [&](BitWriter& w) { ntOne(w, 3).Put(9, 1); });
    add("char code over-full", [&](BitWriter& w) { ntOne(w, 3).Put(9, 3); });
    add("char code over-full by the whole code space", [&](BitWriter& w) { ntOne(w, 3).Put(9, 4); });
    add("char lengths all zero", [&](BitWriter& w) { ntOne(w, 0).Put(9, 5); });
    add("position single symbol 14", [&](BitWriter& w) { singleChar(validNT(w)).Put(4, 0).Put(4, 14); });
    add("position length above 16",
        [&](BitWriter& w) { singleChar(validNT(w)).Put(4, 3).PtLength(1).PtLength(20).PtLength(20); });
    add("position code empty", [&](BitWriter& w) { singleChar(validNT(w)).Put(4, 2).PtLength(0).PtLength(0); });

    for (const Case& k : cases) {
        Bytes stream = k.w.Finish();
        stream.resize(stream.size() + 8, 0);
        EXPECT_THROW(Expand(stream, 10), ELZHBadDecodeTable) << k.name;
    }
}

TEST(LH5Expand, CancelledInputReadsAsZeroBits) {
    // The progress handler cancels the first refill: the reader then sees
    // only zero bits, so every block is 65,536 codes of byte 0, and the
    // expansion still ends at its size.
    const Bytes coded = Compress(testsupport::TextLike(20000, 5));
    TMemoryStream src(coded);
    TMemoryStream dst;
    int calls = 0;
    frametest::FrameRun run;
    run.Progress = [&calls](int32_t& p) {
        ++calls;
        p = -1;
    };
    const int32_t sum = frametest::RunOnFrame(dst, src, static_cast<int32_t>(coded.size()), run,
                                              [](CodingFrame& f) { LH5Expand(f, 70000); });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dst.Bytes(), Bytes(70000, 0));
    EXPECT_EQ(sum, 0);
}

}  // namespace stowix
