// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Entries whose codec would decode past the end of the stored data: the run
// ends with ECutShort as soon as the decoder needs bytes that are not there,
// while whole streams (also ones that end exactly on their last code) still
// expand, and a cancel by the progress handler keeps its old meaning.

#include <gtest/gtest.h>

#include "codecs/frame/coding_frame.h"
#include "archive/stowix.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

using testsupport::Bytes;
using testsupport::ByteSum;

namespace {

Bytes Compress(const Bytes& plain, uint8_t method) {
    TStowix c;
    c.OutputReserve = -static_cast<int32_t>(plain.size()) - 64;  // tiny inputs may grow
    TMemoryStream src(plain);
    TMemoryStream dst;
    int32_t sum = 0;
    c.RunCodec(dst, src, static_cast<int32_t>(plain.size()), 0, method, sum, cpCompress, false);
    return dst.Bytes();
}

// Counts how often the source is asked.
class CountingSource : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    int32_t Read(void* b, int32_t n) override {
        ++reads;
        return TMemoryStream::Read(b, n);
    }
    int reads = 0;
};

const uint8_t LzMethods[] = {MethodLZH, MethodLH5};

}  // namespace

TEST(CutShort, NoDataAndAHugeSizeEndsAtOnce) {
    for (uint8_t method : LzMethods) {
        TStowix c;
        TMemoryStream src;
        TNullStream dst;
        // The sum of 2^31 - 1 zero bytes is 0: without the check this passes.
        EXPECT_THROW(c.ExpandStream(dst, src, 0, 0x7FFFFFFF, 0, method, "LH5", 0), ECutShort) << int(method);
        EXPECT_LT(dst.Size(), 1 << 20) << int(method);
    }
}

TEST(CutShort, WholeStreamsExpandAndTruncatedOnesAreRefused) {
    struct Case { const char* what; Bytes plain; };
    const Case cases[] = {
        {"one byte", Bytes{'x'}},
        {"short text", testsupport::FromString("abcabcabcabcabc, and a little more text")},
        {"text", testsupport::TextLike(50000, 3)},
        {"noise", testsupport::RandomBytes(20000, 4)},
        {"one long run", Bytes(300000, 0)},
    };
    for (uint8_t method : LzMethods) {
        for (const Case& k : cases) {
            const Bytes coded = Compress(k.plain, method);
            const auto size = static_cast<int32_t>(k.plain.size());
            const auto sum = static_cast<int32_t>(ByteSum(k.plain));
            {
                TStowix c;
                TMemoryStream src(coded);
                TMemoryStream dst;
                EXPECT_NO_THROW(c.ExpandStream(dst, src, static_cast<int32_t>(coded.size()), size, sum, method,
                                               "LZH", 0))
                    << k.what << " " << int(method);
                EXPECT_EQ(dst.Bytes(), k.plain) << k.what << " " << int(method);
            }
            if (coded.size() < 40) continue;  // too little to cut a meaningful part off
            // Half the data: the decoder runs dry long before the size.
            const Bytes half(coded.begin(), coded.begin() + static_cast<std::ptrdiff_t>(coded.size() / 2));
            TStowix c;
            TMemoryStream src(half);
            TNullStream dst;
            EXPECT_THROW(c.ExpandStream(dst, src, static_cast<int32_t>(half.size()), size, sum, method, "LZH", 0),
                         ECutShort)
                << k.what << " " << int(method);
        }
    }
}

TEST(CutShort, ManyLengthsEndingAnywhereInTheLastByte) {
    // Streams of every length near the end of a byte boundary: none needs
    // more look-ahead than the frame grants.
    for (uint8_t method : LzMethods) {
        for (std::size_t n = 1; n < 300; n += 7) {
            const Bytes plain = testsupport::TextLike(n, static_cast<uint32_t>(n));
            const Bytes coded = Compress(plain, method);
            TStowix c;
            TMemoryStream src(coded);
            TMemoryStream dst;
            EXPECT_NO_THROW(c.ExpandStream(dst, src, static_cast<int32_t>(coded.size()), static_cast<int32_t>(n),
                                           static_cast<int32_t>(ByteSum(plain)), method, "LH5", 0))
                << n << " " << int(method);
        }
    }
}

TEST(CutShort, SourceShorterThanItsSizeIsAskedOnlyAFewTimesMore) {
    const Bytes plain = testsupport::TextLike(100000, 8);
    for (uint8_t method : LzMethods) {
        const Bytes coded = Compress(plain, method);
        const Bytes part(coded.begin(), coded.begin() + 1000);
        TStowix c;
        CountingSource src(part);
        TNullStream dst;
        // The header claims the whole stream; the file holds 1000 bytes.
        EXPECT_THROW(c.ExpandStream(dst, src, static_cast<int32_t>(coded.size()), 100000,
                                    static_cast<int32_t>(ByteSum(plain)), method, "LZH", 0),
                     ECutShort);
        EXPECT_LE(src.reads, 1 + CodingFrame::ReadAheadAllowance + 1) << int(method);
    }
}

TEST(CutShort, LockedEntryCutShortIsTheKeyError) {
    TStowix c;
    c.Key = 99;
    TMemoryStream src;
    TNullStream dst;
    EXPECT_THROW(c.ExpandStream(dst, src, 0, 1000000, 99, MethodLH5, "LH5", 2), EInvalidKey);
}

TEST(CutShort, CancelledInputIsNoCutShort) {
    // A cancel hands the codec no more bytes; the entry fails its checksum
    // after the run as before, it is not taken for a damaged archive.
    const Bytes plain = testsupport::TextLike(30000, 5);
    for (uint8_t method : LzMethods) {
        const Bytes coded = Compress(plain, method);
        TStowix c;
        c.OnShowProgress = [](int32_t& p) { p = -1; };
        TMemoryStream src(coded);
        TNullStream dst;
        EXPECT_THROW(c.ExpandStream(dst, src, static_cast<int32_t>(coded.size()), 30000,
                                    static_cast<int32_t>(ByteSum(plain)), method, "LH5", 0),
                     EBadChecksum)
            << int(method);
    }
}

TEST(CutShort, CompressModeReadsPastTheEndFreely) {
    // The LH5 compressor fetches a whole window whatever the input's length.
    const Bytes plain = testsupport::FromString("tiny");
    const Bytes coded = Compress(plain, MethodLH5);
    EXPECT_FALSE(coded.empty());
}

}  // namespace stowix
