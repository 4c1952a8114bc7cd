// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The coding frame: byte I/O, progress, allowance, keys and sums, driven
// through the run-length codec (whose expander emits plain bytes one for
// one) in runs on a bare frame.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "codecs/frame/coding_frame.h"
#include "codecs/rle/rle_codec.h"
#include "platform/rtl/streams.h"
#include "tests/codecs/frame/frame_run.h"
#include "tests/support/test_support.h"

namespace stowix {

using testsupport::Bytes;
using testsupport::ByteSum;
using testsupport::PlainBytes;

namespace {

// A destination that remembers the size of every write.
class WriteLog : public TMemoryStream {
public:
    // Logs the size before passing the write on, so a test can see how the frame cuts its output
    // into blocks.
    int32_t Write(const void* b, int32_t n) override {
        writes.push_back(n);
        return TMemoryStream::Write(b, n);
    }
    std::vector<int32_t> writes;
};

// A source that hands out at most `limit` bytes in all, whatever it holds.
class ShortSource : public TMemoryStream {
public:
    // The limit is independent of the bytes held, so a source can run dry before the size declared
    // to the frame.
    ShortSource(testsupport::Bytes b, std::size_t limit) : TMemoryStream(std::move(b)), left_(limit) {}
    int32_t Read(void* b, int32_t n) override {
        // Calls that return nothing count too; a test relies on this to see the extra read at the
        // end of the input.
        ++reads;
        auto k = static_cast<int32_t>(std::min<std::size_t>(left_, static_cast<std::size_t>(n)));
        k = TMemoryStream::Read(b, k);
        // Only what the base class really delivered is taken off, which may be less than was asked
        // for.
        left_ -= static_cast<std::size_t>(k);
        return k;
    }
    int reads = 0;

private:
    std::size_t left_;
};

// One run of the run-length codec on a frame with the settings of run.
int32_t Rle(TStream& dst, TStream& src, int32_t n, frametest::FrameRun run, TCProcessMode mode,
            bool scramble = false) {
    // The settings came in by value, so mode and scrambling change for this run alone and a test
    // can reuse its own copy.
    run.Mode = mode;
    run.Scramble = scramble;
    return frametest::RunOnFrame(dst, src, n, run, mode == cpExpand ? RleExpand : RleCompress);
}

}  // namespace

TEST(CodingFrame, PercentOf) {
    // The share is rounded down: 8192 of 20000 is 40.96 percent and gives 40.
    EXPECT_EQ(PercentOf(8192, 20000), 40);
    EXPECT_EQ(PercentOf(16384, 20000), 81);
    EXPECT_EQ(PercentOf(20000, 20000), 100);
    EXPECT_EQ(PercentOf(100000, 100000), 100);
    EXPECT_EQ(PercentOf(8192, 1785684), 0);
    EXPECT_EQ(PercentOf(1785684, 1785684), 100);
    // Multiplying by 100 first would overflow 32 bits here. Dividing by a hundredth of the whole
    // does not: 2147483647 / 21474836 gives 100.
    EXPECT_EQ(PercentOf(2147483647, 2147483647), 100);  // no overflow for large wholes
}

TEST(CodingFrame, ProgressOncePerRefillWithItsShare) {
    struct Case { std::size_t size; std::vector<int32_t> calls; };
    // Input is fetched 8192 bytes at a time, with one call per refill. For 20000 bytes the calls
    // come at 8192, 16384 and 20000, giving 40, 81 and 100. For 8193 the first block is 99.98
    // percent, rounded down to 99. An empty input needs no refill and makes no call.
    const Case cases[] = {
        {20000, {40, 81, 100}},
        {8192, {100}},
        {8193, {99, 100}},
        {1, {100}},
        {0, {}},
    };
    for (const Case& k : cases) {
        frametest::FrameRun c;
        std::vector<int32_t> seen;
        c.Progress = [&](int32_t& p) { seen.push_back(p); };
        Bytes in = PlainBytes(k.size);
        TMemoryStream src(in);
        TMemoryStream dst;
        int32_t sum = Rle(dst, src, static_cast<int32_t>(in.size()), c, cpExpand);
        EXPECT_EQ(seen, k.calls) << k.size;
        EXPECT_EQ(dst.Bytes(), in);
        EXPECT_EQ(static_cast<uint32_t>(sum), ByteSum(in));
    }
}

TEST(CodingFrame, ProgressForALargeEntryDividesByAHundredth) {
    frametest::FrameRun c;
    std::vector<int32_t> seen;
    c.Progress = [&](int32_t& p) { seen.push_back(p); };
    Bytes in = PlainBytes(1785684);
    TMemoryStream src(in);
    TNullStream dst;
    Rle(dst, src, static_cast<int32_t>(in.size()), c, cpExpand);
    // The block count is rounded up: 1785684 bytes take 218 refills, the last one partly filled.
    ASSERT_EQ(seen.size(), (in.size() + 8191) / 8192);
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 0);
    // A hundredth of the size is 17856, so three blocks give 24576 / 17856 = 1, while two give
    // 16384 / 17856 = 0.
    EXPECT_EQ(seen[2], 1);
    EXPECT_EQ(seen.back(), 100);
}

TEST(CodingFrame, CancelStopsTheRunLengthExpander) {
    frametest::FrameRun c;
    c.Progress = [](int32_t& p) { p = -1; };
    Bytes in = PlainBytes(5000);
    TMemoryStream src(in);
    TMemoryStream dst;
    int32_t sum = Rle(dst, src, 5000, c, cpExpand);
    // The 5000 bytes fit into a single refill, and the cancel comes with it, before a byte of it
    // is decoded.
    EXPECT_TRUE(dst.Bytes().empty());
    EXPECT_EQ(sum, 0);
}

TEST(CodingFrame, OutputIsWrittenInBlocksWhenTheNextByteArrives) {
    struct Case { std::size_t size; std::vector<int32_t> writes; };
    // A full block is held until another byte arrives or the run ends. So 8192 bytes make one
    // write and 16384 make two, with no empty write behind them, and the last byte of 8193 goes
    // out alone.
    const Case cases[] = {
        {8192, {8192}},
        {8193, {8192, 1}},
        {16384, {8192, 8192}},
        {1, {1}},
        {0, {}},
    };
    for (const Case& k : cases) {
        frametest::FrameRun c;
        Bytes in = PlainBytes(k.size);
        TMemoryStream src(in);
        WriteLog dst;
        Rle(dst, src, static_cast<int32_t>(in.size()), c, cpExpand);
        EXPECT_EQ(dst.writes, k.writes) << k.size;
    }
}

TEST(CodingFrame, ShortSourceEndsTheInputAndRetriesEachFetch) {
    frametest::FrameRun c;
    Bytes in = PlainBytes(100);
    ShortSource src(in, 40);
    TMemoryStream dst;
    Rle(dst, src, 100, c, cpExpand);
    // The frame was promised 100 bytes and got 40. The output ends there, neither filled up nor
    // ended by an exception.
    EXPECT_EQ(dst.Bytes(), Bytes(in.begin(), in.begin() + 40));
    EXPECT_EQ(src.reads, 2);  // the 40 bytes, then one read that returns nothing

    // SourceSize 0: nothing is read at all.
    ShortSource none(in, 100);
    TMemoryStream dst2;
    Rle(dst2, none, 0, c, cpExpand);
    EXPECT_EQ(none.reads, 0);
    EXPECT_TRUE(dst2.Bytes().empty());
}

TEST(CodingFrame, CompressAllowanceIsTheSourceSize) {
    frametest::FrameRun c;
    // Ten escape bytes double to twenty coded bytes: the eleventh raises.
    Bytes in(10, 0x94);
    TMemoryStream src(in);
    WriteLog dst;
    int32_t sum = 0;
    EXPECT_THROW(Rle(dst, src, 10, c, cpCompress), EUnableToCompress);
    EXPECT_TRUE(dst.writes.empty());  // nothing flushed after a raise

    // The same input fits once the reserve makes room.
    c.OutputReserve = -10;
    TMemoryStream src2(in);
    TMemoryStream dst2;
    sum = Rle(dst2, src2, 10, c, cpCompress);
    // The reserve is subtracted from the source size, so -10 raises the allowance to 10 + 10 = 20,
    // exactly what the doubled bytes need.
    EXPECT_EQ(dst2.Bytes().size(), 20u);
    EXPECT_EQ(static_cast<uint32_t>(sum), ByteSum(in));
}

TEST(CodingFrame, CompressWithKeyScramblesAndExpandUnscrambles) {
    frametest::FrameRun c;
    c.Key = 0x0A0B0C0D;
    Bytes in = testsupport::TextLike(3000, 3);
    TMemoryStream src(in);
    TMemoryStream coded;
    int32_t sum = Rle(coded, src, static_cast<int32_t>(in.size()), c, cpCompress);
    // The sum covers the plain bytes, so the key does not change it.
    EXPECT_EQ(static_cast<uint32_t>(sum), ByteSum(in));
    ASSERT_GT(coded.Bytes().size(), 4u);
    // Key bytes go least significant first, restarting with each run.
    EXPECT_EQ(coded.Bytes()[0], in[0] ^ 0x0D);

    coded.SetPosition(0);
    TMemoryStream back;
    // Compressing scrambled on the strength of the key alone, but expanding also needs the flag.
    // The key sequence starts afresh, so the source must be at the first coded byte, hence the
    // rewind above.
    int32_t sum2 = Rle(back, coded, static_cast<int32_t>(coded.Bytes().size()), c, cpExpand, true);
    EXPECT_EQ(back.Bytes(), in);
    EXPECT_EQ(sum2, sum);
}

TEST(CodingFrame, SumsAreExactMidBlockWithAndWithoutKey) {
    // The sums are kept per block; asked in the middle of one they must
    // still count exactly the bytes fetched or emitted so far.
    const Bytes in = testsupport::RandomBytes(9000, 11);
    for (int32_t key : {0, 0x11223344}) {
        TMemoryStream src(in);
        TMemoryStream dst;
        CodingFrame::Settings s;
        s.Mode = cpExpand;
        s.SourceSize = static_cast<int32_t>(in.size());
        s.Key = key;
        s.Scramble = key != 0;
        CodingFrame f(src, dst, s);
        uint32_t raw = 0;
        // The loop ends three bytes into the second block. The sum is asked for early in the first
        // block, at its last byte (8191) and inside the second (8194), where a sum kept only per
        // block would be wrong.
        for (std::size_t i = 0; i < 8195; ++i) {
            uint8_t b = f.FetchByte();
            // InputSum counts the bytes as they lie in the source, before the key is taken off.
            raw += in[i];
            // The key repeats every four bytes, lowest byte first: at index 2, 0x11223344 shifted
            // right by 16 leaves 0x22 as its low byte. The key is made unsigned so that the shift
            // brings in zeros.
            const uint8_t expected = key ? static_cast<uint8_t>(in[i] ^ (static_cast<uint32_t>(key) >> (8 * (i % 4)))) : in[i];
            ASSERT_EQ(b, expected) << i;
            if (i == 2 || i == 8191 || i == 8194) {
                EXPECT_EQ(f.InputSum(), raw) << key << " at " << i;
            }
        }
    }
    for (int32_t key : {0, 0x55667788}) {
        TMemoryStream src;
        TMemoryStream dst;
        CodingFrame::Settings s;
        s.Mode = cpCompress;
        // The source stream is empty; the declared size serves only to give an allowance that 8200
        // bytes cannot use up.
        s.SourceSize = 100000;
        s.Key = key;
        CodingFrame f(src, dst, s);
        uint32_t written = 0;
        for (std::size_t i = 0; i < 8200; ++i) {
            f.EmitByte(in[i]);
            // OutputSum, in turn, counts the bytes as they are stored, after scrambling. When
            // compressing, the key is enough for that, without the flag.
            written += key ? static_cast<uint8_t>(in[i] ^ (static_cast<uint32_t>(key) >> (8 * (i % 4)))) : in[i];
            if (i == 0 || i == 8191 || i == 8199) {
                EXPECT_EQ(f.OutputSum(), written) << key << " at " << i;
            }
        }
        // Each emitted byte takes one off the allowance, whether or not its block has been written
        // yet.
        EXPECT_EQ(f.OutputAllowance(), 100000 - 8200);
        // Eight bytes still wait behind the first block of 8192 and reach the stream only through
        // this call.
        f.FlushOutput();
        EXPECT_EQ(dst.Bytes().size(), 8200u);
        uint32_t stored = 0;
        for (uint8_t b : dst.Bytes()) stored += b;
        EXPECT_EQ(stored, written);
    }
}

TEST(CodingFrame, BulkOutputIsEmittedAsByteByByte) {
    // Runs of bytes stored through the output span, with junk past the
    // cursor handed back, and single EmitByte calls at the span's end, give
    // the bytes, blocks, sums and allowance that EmitByte alone gives.
    const Bytes in = testsupport::RandomBytes(30000, 5);
    struct Case {
        int32_t Key;
        TCProcessMode Mode;
        int32_t SourceSize;
    };
    // A source size of 40000 leaves room for all 30000 bytes. With 20000 the allowance runs out on
    // the way, so both ways of writing must be refused at the same byte.
    for (const Case& c : {Case{0, cpExpand, 0}, Case{0x0A0B0C0D, cpCompress, 40000}, Case{0, cpCompress, 20000}}) {
        SCOPED_TRACE(c.Key);
        auto run = [&](bool bulk, WriteLog& dst) {
            TMemoryStream src;
            CodingFrame::Settings s;
            s.Mode = c.Mode;
            s.SourceSize = c.SourceSize;
            s.Key = c.Key;
            CodingFrame f(src, dst, s);
            // The position lives outside the try block so that it can still be returned after a
            // refusal.
            std::size_t i = 0;
            bool refused = false;
            try {
                // Run lengths go 1, 8, 57, 400, 801, 608 and so on, so runs meet the block ends at
                // varying offsets.
                for (std::size_t run = 1; i < in.size(); run = run * 7 % 1000 + 1) {
                    const std::size_t end = std::min(in.size(), i + run);
                    if (!bulk) {
                        for (; i < end; ++i) f.EmitByte(in[i]);
                        continue;
                    }
                    while (i < end) {
                        // The cursor is asked for anew each time round, because EmitByte may have
                        // started a new block since.
                        uint8_t* p = f.OutputCursor();
                        const auto room = static_cast<std::size_t>(f.OutputLimit() - p);
                        // No room means the block is full or the allowance is used up. EmitByte
                        // settles which: it moves on to a new block or raises.
                        if (room == 0) {
                            f.EmitByte(in[i]);
                            ++i;
                            continue;
                        }
                        const std::size_t n = std::min(room, end - i);
                        std::copy(in.begin() + static_cast<std::ptrdiff_t>(i),
                                  in.begin() + static_cast<std::ptrdiff_t>(i + n), p);
                        // The whole span up to the limit may be scribbled on. These bytes must
                        // reach neither the stream nor the sum, as the cursor is set in front of
                        // them.
                        std::fill(p + n, f.OutputLimit(), uint8_t{0xEE});  // not output
                        // Moving the cursor is what makes the n bytes count as output; storing
                        // them alone does not.
                        f.SetOutputCursor(p + n);
                        i += n;
                    }
                }
            } catch (const EUnableToCompress&) {
                refused = true;
            }
            // Sum and allowance are read before the flush, so they must be right while a block is
            // still partly filled.
            const uint32_t sum = f.OutputSum();
            const int32_t allowance = f.OutputAllowance();
            if (!refused) f.FlushOutput();
            return std::make_tuple(i, refused, sum, allowance);
        };
        WriteLog one, many;
        // The tuple covers the stopping point, the refusal, the sum and the allowance. The checks
        // below add the bytes and the size of each write, so blocks must also be cut at the same
        // places.
        EXPECT_EQ(run(true, many), run(false, one));
        EXPECT_EQ(many.Bytes(), one.Bytes());
        EXPECT_EQ(many.writes, one.writes);
    }
}

}  // namespace stowix
