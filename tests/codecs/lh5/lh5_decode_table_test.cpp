// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Method 4: the bit reader and the decode tables with their trees.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "codecs/frame/coding_frame.h"
#include "codecs/frame/coding_errors.h"
#include "codecs/lh5/lh5_bit_input.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

using testsupport::Bytes;
using namespace lh5;

namespace {

// A frame over fixed input and the working state of an expansion.
struct Reader {
    explicit Reader(Bytes input)
        : src(input), frame(src, dst, Settings(static_cast<int32_t>(input.size()))), s(frame) {}
    static CodingFrame::Settings Settings(int32_t n) {
        CodingFrame::Settings st;
        st.SourceSize = n;
        return st;
    }
    TMemoryStream src;
    TMemoryStream dst;
    CodingFrame frame;
    LH5ExpandState s;
};

// The canonical codes of a set of lengths, worked out independently: by
// length, then by symbol, each code one more than the one before.
std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& len) {
    std::vector<unsigned> order;
    for (unsigned i = 0; i < len.size(); ++i)
        if (len[i]) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) { return len[a] < len[b]; });
    std::vector<uint32_t> code(len.size());
    uint32_t next = 0;
    unsigned prevLen = 0;
    for (unsigned sym : order) {
        next <<= (len[sym] - prevLen);
        prevLen = len[sym];
        code[sym] = next++;
    }
    return code;
}

// Decodes `code` (of `len` bits) through table and trees as the expander
// does; returns the symbol and the number of tree steps.
std::pair<unsigned, unsigned> Walk(const LH5Trees& s, const uint16_t* table, unsigned bits, unsigned nchar,
                                   uint32_t code, unsigned len) {
    uint32_t left16 = code << (16 - len);
    unsigned j = table[left16 >> (16 - bits)];
    unsigned steps = 0;
    uint32_t rest = (left16 << bits) & 0xFFFF;
    while (j >= nchar) {
        j = (rest & 0x8000) ? s.HuffRight[j] : s.HuffLeft[j];
        rest = (rest << 1) & 0xFFFF;
        if (++steps > 16) break;
    }
    return {j, steps};
}

std::vector<uint8_t> Lengths(unsigned nchar, std::initializer_list<std::pair<unsigned, uint8_t>> set) {
    std::vector<uint8_t> len(nchar, 0);
    for (auto [sym, l] : set) len[sym] = l;
    return len;
}

}  // namespace

TEST(LH5DecodeTable, CompleteCodesDecodeEverySymbol) {
    // Lengths 1..12 once each, then 13, 14, 15, 16, 16 fill the last 12-bit
    // slot; symbol 0 gets a 16-bit code, so a tree leaf holds symbol 0.
    std::vector<uint8_t> deep(NC, 0);
    for (unsigned L = 1; L <= 12; ++L) deep[100 + L * 7] = static_cast<uint8_t>(L);
    deep[0] = 16;
    deep[3] = 13;
    deep[500] = 14;
    deep[2] = 15;
    deep[509] = 16;
    // 255 codes of 8 bits and 32 of 13 bits: 16 prefixes with a tree each.
    std::vector<uint8_t> wide(NC, 0);
    for (unsigned i = 0; i < 255; ++i) wide[i] = 8;
    for (unsigned i = 0; i < 32; ++i) wide[300 + i] = 13;

    struct Case {
        const char* name;
        std::vector<uint8_t> len;
        unsigned bits;
        std::vector<std::pair<unsigned, unsigned>> runs;   // table entries in order: (symbol, count)
    };
    const Case cases[] = {
        {"two codes of length 1", Lengths(NT, {{4, 1}, {11, 1}}), 8, {{4, 128}, {11, 128}}},
        {"1,2,3,3", Lengths(NP, {{0, 1}, {1, 2}, {2, 3}, {3, 3}}), 8, {{0, 128}, {1, 64}, {2, 32}, {3, 32}}},
        {"symbol order within a length", Lengths(NP, {{9, 2}, {1, 2}, {5, 2}, {13, 2}}), 8,
         {{1, 64}, {5, 64}, {9, 64}, {13, 64}}},
        {"char code with lengths 13 to 16", deep, 12, {}},
        {"char code with many 13-bit codes", wide, 12, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Reader r({});
        const unsigned nchar = static_cast<unsigned>(k.len.size());
        std::vector<uint16_t> plain(1u << k.bits);
        uint16_t* table = plain.data();
        MakeDecodeTable(r.s, nchar, k.len.data(), k.bits, table);
        // The same table with each code length beside its symbol and a flag
        // on the entries of long codes, as the expander reads it: the same
        // symbols and trees.
        std::vector<uint16_t> withLengths(1u << k.bits);
        MakeDecodeTable(r.s, nchar, k.len.data(), k.bits, withLengths.data(), DecodeTableFormat{true, 9, 0x8000});
        for (unsigned i = 0; i < plain.size(); ++i) {
            const unsigned v = plain[i];
            const unsigned expected = v < nchar ? v | (unsigned{k.len[v]} << 9) : 0x8000 | v;
            ASSERT_EQ(withLengths[i], expected) << "entry " << i;
        }
        unsigned at = 0;
        for (auto [sym, count] : k.runs)
            for (unsigned i = 0; i < count; ++i, ++at) ASSERT_EQ(table[at], sym) << "entry " << at;
        std::vector<uint32_t> code = CanonicalCodes(k.len);
        for (unsigned sym = 0; sym < nchar; ++sym) {
            if (!k.len[sym]) continue;
            auto [got, steps] = Walk(r.s, table, k.bits, nchar, code[sym], k.len[sym]);
            EXPECT_EQ(got, sym);
            EXPECT_EQ(steps, k.len[sym] > k.bits ? k.len[sym] - k.bits : 0u) << "symbol " << sym;
            if (k.len[sym] > k.bits) {
                EXPECT_GE(table[(code[sym] << (16 - k.len[sym])) >> (16 - k.bits)], nchar);
            }
        }
    }
}

TEST(LH5DecodeTable, LengthsThatAreNoCompleteCodeAreRejected) {
    struct Case { const char* name; std::vector<uint8_t> len; };
    const Case cases[] = {
        {"a single code of length 1", Lengths(NT, {{5, 1}})},
        {"a gap: 1, 2", Lengths(NT, {{0, 1}, {1, 2}})},
        {"over-full: 1, 1, 1", Lengths(NT, {{0, 1}, {1, 1}, {2, 1}})},
        {"over-full by exactly the code space: 1, 1, 1, 1", Lengths(NT, {{0, 1}, {1, 1}, {2, 1}, {3, 1}})},
        {"all lengths 0", Lengths(NT, {})},
        {"a length above 16", Lengths(NT, {{0, 1}, {1, 17}})},
        {"a length of 20 in a complete-looking set", Lengths(NP, {{0, 1}, {1, 20}, {2, 20}})},
    };
    for (const Case& k : cases) {
        Reader r({});
        EXPECT_THROW(MakeDecodeTable(r.s, static_cast<unsigned>(k.len.size()), k.len.data(), 8, r.s.PtTable.get()),
                     ELZHBadDecodeTable)
            << k.name;
    }
}

TEST(LH5BitInput, GetBitsDeliversTheStreamMostSignificantBitFirst) {
    const Bytes input = testsupport::RandomBytes(28, 7);
    auto bit = [&](std::size_t i) -> unsigned {
        return i / 8 < input.size() ? (input[i / 8] >> (7 - i % 8)) & 1 : 0;
    };
    Reader r(input);
    FillBits(r.s, 16);
    std::size_t pos = 0;
    const unsigned widths[] = {3, 16, 0, 1, 7, 9, 12, 16, 5, 8, 2, 13, 16, 4, 16, 11, 16, 15, 16, 16, 6, 16};
    for (unsigned n : widths) {
        unsigned want = 0;
        for (unsigned i = 0; i < n; ++i) want = (want << 1) | bit(pos + i);
        ASSERT_EQ(GetBits(r.s, n), want) << "at bit " << pos << ", " << n << " bits";
        pos += n;
    }
    // The last bits read are the last of the data: the reader's look-ahead
    // past the end is no error.
    EXPECT_EQ(pos, input.size() * 8);
}

TEST(LH5BitInput, EndOfInputGivesZeroBitsUntilTheyAreConsumed) {
    Reader r({0xB7});
    FillBits(r.s, 16);
    EXPECT_EQ(r.s.PeekBits(), 0xB700);
    EXPECT_TRUE(r.frame.InputExhausted);
    EXPECT_EQ(GetBits(r.s, 3), 0x5u);
    EXPECT_EQ(GetBits(r.s, 5), 0x17u);
    EXPECT_EQ(r.s.PeekBits(), 0u);   // zero bits stand in behind the data
    // Consuming a byte's worth of them is reading data that is not there.
    EXPECT_THROW(GetBits(r.s, 8), ECutShort);
}

}  // namespace stowix
