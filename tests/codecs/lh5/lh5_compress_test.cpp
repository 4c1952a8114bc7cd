// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Method 4 compressor: exact streams for small inputs, round trips across
// the window slides and block limits, and code lengths held to 16 bits.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "codecs/frame/coding_frame.h"
#include "codecs/lh5/lh5_bit_input.h"
#include "codecs/lh5/lh5_huffman.h"
#include "tests/codecs/lh5/lh5_test_util.h"
#include "tests/support/test_support.h"

namespace stowix {

using testsupport::Bytes;
using testsupport::FromHex;
using testsupport::ToHex;
using testsupport::PeriodicBytes;
using namespace lh5test;

namespace {

// Byte i (of 19) occurs Fibonacci(i + 1) times, in random order: the
// Huffman tree of such a block is deeper than 16.
Bytes FibonacciBytes(uint32_t seed) {
    // The 19 counts run 1, 1, 2, 3, 5 up to 4181 and add up to 10945 bytes. Merging the two rarest
    // nodes each time gives a chain, so without a limit the two bytes that occur once would lie 18
    // levels deep.
    Bytes b;
    unsigned f0 = 1, f1 = 1;
    for (unsigned i = 0; i < 19; ++i) {
        b.insert(b.end(), f0, static_cast<uint8_t>('A' + i));
        unsigned t = f0 + f1;
        f0 = f1;
        f1 = t;
    }
    // Left in order, the runs of equal bytes would turn into matches and the literal counts would
    // no longer be Fibonacci numbers.
    std::shuffle(b.begin(), b.end(), std::mt19937(seed));
    return b;
}

// Structured binary: little-endian records with counters, flags and text.
Bytes BinaryLike(std::size_t n, uint32_t seed) {
    Bytes b;
    Bytes noise = testsupport::RandomBytes(n, seed);
    for (uint32_t i = 0; b.size() < n; ++i) {
        // The product wraps modulo 2^32, and its top four bits give a flag of 0 to 15 that jumps
        // about: i = 1 gives 9, i = 2 gives 3.
        uint32_t v = i * 2654435761u;
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>((i >> (8 * k)) & 0xFF));
        b.push_back(static_cast<uint8_t>(v >> 28));
        b.push_back(noise[i % n]);
        const char tag[] = "rec";
        // Takes 0 to 3 letters of the tag, so records are 7 to 10 bytes long and their fields do
        // not recur at one fixed distance.
        b.insert(b.end(), tag, tag + (i % 4));
        b.push_back(0);
    }
    // The last record may run past n; the excess is cut off here.
    b.resize(n);
    return b;
}

}  // namespace

// The stream for "a" is a 16-bit count of 1, then three one-symbol tables: 5+5 bits for the code
// lengths, 9+9 for the char code (0x61) and 4+4 for the positions. The literal itself takes no
// bits, so 52 bits are padded to 7 bytes. "ten a" has a count of 2: one literal and a match of 9.
TEST(LH5Compress, SmallInputsGiveTheseExactStreams) {
    struct Case { const char* name; Bytes plain; const char* coded; };
    const Case cases[] = {
        {"a", testsupport::FromString("a"), "00 01 00 00 06 10 00"},
        {"abc", testsupport::FromString("abc"), "00 03 28 08 44 C9 13 58 02 60"},
        {"ten a", Bytes(10, 'a'), "00 02 20 04 30 71 36 48 40 10"},
        {"empty", {}, ""},
    };
    for (const Case& k : cases) {
        // The expected text goes through FromHex and ToHex too, so its spacing does not matter.
        EXPECT_EQ(ToHex(Compress(k.plain)), ToHex(FromHex(k.coded))) << k.name;
        EXPECT_EQ(Expand(FromHex(k.coded), static_cast<int32_t>(k.plain.size())), k.plain) << k.name;
    }
}

// The sizes sit around 7936 = 8192 - 256 and 16128 = 7936 + 8192. maxCoded is an upper bound, not
// an exact size: random data may grow by an eighth, while period 8191 must fit 41032 bytes into
// 11214, which takes matches in the later periods.
TEST(LH5Compress, RoundTrips) {
    struct Case { const char* name; Bytes plain; std::size_t maxCoded; };
    const Case cases[] = {
        {"7935 bytes: just before the first slide", testsupport::TextLike(7935, 1), 7935},
        {"7936 bytes: the first slide", testsupport::TextLike(7936, 2), 7936},
        {"16127 bytes", testsupport::TextLike(16127, 3), 16127},
        {"16128 bytes: the second slide", testsupport::TextLike(16128, 4), 16128},
        {"8192 bytes: one whole first fill", testsupport::RandomBytes(8192, 5), 8192 + 8192 / 8},
        // Matches at distance 8191 across the slides keep it small.
        {"period 8191", PeriodicBytes(5 * 8191 + 77, 8191, 6), 8191 + 8191 / 8 + 2000},
        // The window keeps 8191 strings back, so period 8192 finds no matches.
        {"period 8192", PeriodicBytes(4 * 8192 + 5, 8192, 7), 4 * 8192 + 5 + 4 * 8192 / 8},
        {"300 equal bytes", Bytes(300, 'x'), 20},
        {"70000 equal bytes", Bytes(70000, 0), 200},
        {"random", testsupport::RandomBytes(100000, 8), 100000 + 100000 / 8},
        {"Fibonacci byte counts", FibonacciBytes(9), 10945},
        {"text, a few MB", testsupport::TextLike(3 << 20, 10), (3 << 20) / 2},
        {"binary, a few MB", BinaryLike(2 << 20, 11), (2 << 20) * 3 / 4},
        {"single byte 0", Bytes(1, 0), 7},
        {"two bytes", Bytes{0xFF, 0x00}, 16},
    };
    for (const Case& k : cases) {
        Bytes coded = Compress(k.plain);
        EXPECT_LE(coded.size(), k.maxCoded) << k.name;
        Bytes back = Expand(coded, static_cast<int32_t>(k.plain.size()));
        // Compared as a bool, so a failure prints the two sizes and not megabytes of data.
        EXPECT_TRUE(back == k.plain) << k.name << ": " << back.size() << " bytes back of " << k.plain.size();
    }
}

// Nothing may carry over from one run to the next, neither after the same input nor after a
// different one.
TEST(LH5Compress, SecondRunGivesTheSameStream) {
    const Bytes plain = testsupport::TextLike(40000, 21);
    const Bytes first = Compress(plain);
    EXPECT_EQ(Compress(plain), first);
    EXPECT_EQ(Compress(testsupport::RandomBytes(20000, 3)).empty(), false);   // a different run in between
    EXPECT_EQ(Compress(plain), first);
    EXPECT_EQ(Expand(first, 40000), Expand(first, 40000));
}

TEST(LH5Huffman, DeepTreesAreCutToSixteenBitsAndStayDecodable) {
    struct Case { const char* name; std::vector<uint16_t> freq; };
    std::vector<uint16_t> fib(lh5::NT);
    fib[0] = fib[1] = 1;
    for (std::size_t i = 2; i < fib.size(); ++i) fib[i] = static_cast<uint16_t>(fib[i - 1] + fib[i - 2]);
    std::vector<uint16_t> fibChars(lh5::NC, 0);   // 22 Fibonacci counts spread over the char codes
    unsigned a = 1, b = 1;
    for (unsigned i = 0; i < 22; ++i) {
        // The step of 23 puts the last count at 21 * 23 = 483, inside the 510 char codes. The
        // counts add up to 46367, which still fits 16 bits.
        fibChars[i * 23] = static_cast<uint16_t>(a);
        unsigned t = a + b;
        a = b;
        b = t;
    }
    std::vector<uint16_t> powers(lh5::NC, 0);      // 1, 2, 4, ... 2^14 and ones
    // These fill entries 486 to 500, clear of the ones at 0 to 39.
    for (unsigned i = 0; i < 15; ++i) powers[500 - i] = static_cast<uint16_t>(1u << i);
    for (unsigned i = 0; i < 40; ++i) powers[i] = 1;
    std::vector<uint16_t> equal(lh5::NC, 3);
    std::vector<uint16_t> two(lh5::NC, 0);
    two[7] = 5;
    two[300] = 5;
    const Case cases[] = {
        {"Fibonacci over 19", fib},
        {"Fibonacci over 22 char codes", fibChars},
        {"powers of two", powers},
        {"all 510 equal", equal},
        {"two equal", two},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const unsigned n = static_cast<unsigned>(k.freq.size());
        TMemoryStream src, dst;
        CodingFrame frame(src, dst, {});
        lh5::LH5CompressState s(frame);
        // MakeTree works on a copy with twice the entries; the checks below compare against the
        // untouched k.freq.
        std::vector<uint16_t> freq(k.freq);
        freq.resize(2 * n);
        std::vector<uint8_t> len(n);
        std::vector<uint16_t> code(n);
        unsigned root = lh5::MakeTree(s, n, freq.data(), len.data(), code.data());
        // Numbers below n are symbols. Each case has at least two used symbols, so the root must
        // be an inner node.
        ASSERT_GE(root, n);
        // Each code of length L covers 2^(16 - L) of the 65536 16-bit patterns. A sum of exactly
        // 0x10000 means no gap and no overlap, which MakeDecodeTable insists on: two codes of
        // length 1 give 32768 + 32768.
        uint32_t kraft = 0;
        for (unsigned i = 0; i < n; ++i) {
            EXPECT_EQ(len[i] != 0, k.freq[i] != 0) << "symbol " << i;
            EXPECT_LE(len[i], 16) << "symbol " << i;
            if (len[i]) kraft += 1u << (16 - len[i]);
        }
        EXPECT_EQ(kraft, 0x10000u);
        for (unsigned i = 0; i + 1 < n; ++i)   // the rarer symbol never gets the shorter code
            for (unsigned j = 0; j < n; ++j)
                if (k.freq[i] && k.freq[j] && k.freq[i] < k.freq[j]) {
                    EXPECT_GE(len[i], len[j]) << i << " " << j;
                }
        if (k.freq == two) {
            EXPECT_EQ(code[7], 0u);   // equal frequencies: the lower symbol gets code 0
        }

        // The expander's table for these lengths decodes each code to its symbol.
        std::vector<uint16_t> table(1u << 12);
        // The table is indexed by the first 12 bits for the char code and by 8 for the smaller
        // one; 4096 entries are enough for both.
        const unsigned bits = n == lh5::NC ? 12 : 8;
        lh5::LH5ExpandState e(frame);
        lh5::MakeDecodeTable(e, n, len.data(), bits, table.data());
        for (unsigned sym = 0; sym < n; ++sym) {
            if (!len[sym]) continue;
            // Codes are left-aligned in 16 bits, so the top bits index the table directly. In the
            // "two equal" case symbol 300 has code 0x8000, giving entry 0x800, which holds the
            // symbol itself.
            unsigned j = table[code[sym] >> (16 - bits)];
            uint32_t rest = (static_cast<uint32_t>(code[sym]) << bits) & 0xFFFF;
            // An entry of n or more is a tree node, for codes longer than the index. The remaining
            // bits then pick the branches from the top down: with 12 index bits, code 0xFFFF
            // leaves 0xF000 in rest and takes four steps right.
            while (j >= n) {
                j = (rest & 0x8000) ? e.HuffRight[j] : e.HuffLeft[j];
                rest = (rest << 1) & 0xFFFF;
            }
            EXPECT_EQ(j, sym);
        }
    }
}

}  // namespace stowix
