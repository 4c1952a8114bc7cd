// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The adaptive model and the position code tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/lzh/lzh_model.h"
#include "codecs/lzh/lzh_position_code.h"
#include "codecs/lzh/lzh_state.h"

namespace stowix {

using namespace lzh;

namespace {

// The code of symbol s, root first ('0'/'1').
std::string CodeOf(const LZHState& st, unsigned s) {
    // Follows Parent from the symbol's leaf slot, s + NodeCount, up to the root. An odd node
    // number is the second of its sibling pair and gives a 1, an even one a 0. The walk runs from
    // leaf to root, so each digit goes in at the front.
    std::string code;
    for (unsigned k = st.Parent[s + NodeCount]; k != RootNode; k = st.Parent[k]) code.insert(code.begin(), k & 1 ? '1' : '0');
    return code;
}

// Every structural promise of the model; returns the first one broken.
std::string CheckTree(const LZHState& st) {
    std::vector<int> seen(SymbolCount, 0);
    // The entry past the last node must keep 0xFFFF, which is above the 0x8000 the root can reach,
    // so the ascending order of weights holds one step beyond the root too.
    if (st.Weight[NodeCount] != 0xFFFF) return "stop value lost";
    if (st.Parent[RootNode] != 0) return "root has a parent";
    for (unsigned n = 0; n < NodeCount; ++n) {
        if (st.Weight[n] == 0) return "zero weight at " + std::to_string(n);
        if (n + 1 < NodeCount && st.Weight[n] > st.Weight[n + 1]) return "weights out of order at " + std::to_string(n);
        // A Child value of NodeCount or more names a symbol, and the same value indexes Parent for
        // the way back. The range check on s has to come before seen[s] and Parent[c] are read.
        const unsigned c = st.Child[n];
        if (c >= NodeCount) {
            const unsigned s = c - NodeCount;
            if (s >= SymbolCount) return "bad symbol at " + std::to_string(n);
            ++seen[s];
            if (st.Parent[c] != n) return "leaf link of symbol " + std::to_string(s);
        } else {
            // Siblings sit side by side with the first at an even index, which lets CodeOf read a
            // bit from a node number. Children lie below their parent, so the links cannot form a
            // loop.
            if (c % 2 != 0 || c >= n) return "bad child of " + std::to_string(n);
            if (st.Parent[c] != n || st.Parent[c + 1] != n) return "parent of children of " + std::to_string(n);
            if (st.Weight[n] != st.Weight[c] + st.Weight[c + 1]) return "inner weight at " + std::to_string(n);
        }
    }
    // The loop above sees only symbols that some node carries, so a lost or doubled symbol shows
    // up here.
    for (unsigned s = 0; s < SymbolCount; ++s)
        if (seen[s] != 1) return "symbol " + std::to_string(s) + " carried " + std::to_string(seen[s]) + " times";
    return "";
}

unsigned LeafWeight(const LZHState& st, unsigned s) { return st.Weight[st.Parent[s + NodeCount]]; }

}  // namespace

TEST(LzhModel, InitialTreeGivesNineBitsToTheFirst116Symbols) {
    auto st = AllocateState();
    InitModel(*st);
    EXPECT_EQ(CheckTree(*st), "");
    EXPECT_EQ(st->Weight[RootNode], SymbolCount);
    // With 314 symbols of weight 1, a full tree of 8 levels offers 256 places; 58 of them split in
    // two, giving 116 nine-bit codes and leaving 198 of eight bits.
    for (unsigned s = 0; s < SymbolCount; ++s) EXPECT_EQ(CodeOf(*st, s).size(), s < 116 ? 9u : 8u) << "symbol " << s;
    EXPECT_EQ(CodeOf(*st, 'a'), "111101101");
}

TEST(LzhModel, UpdatesKeepTheSiblingOrderThroughRebuilds) {
    auto st = AllocateState();
    InitModel(*st);
    // A skewed, shifting mix: a few symbols dominate, then others take over,
    // so nodes climb past long runs of equal weight and rebuilds happen.
    uint32_t x = 12345;
    for (unsigned n = 1; n <= 200000; ++n) {
        x = x * 1103515245u + 12345u;
        unsigned s = (x >> 16) % SymbolCount;
        // Three draws in four land on five neighbouring symbols whose start moves by 37 every
        // 20,000 updates: 0 to 4 at first, 37 to 41 from n = 20,000.
        if ((x >> 8) % 4 != 0) s = (n / 20000 * 37 + (x >> 12) % 5) % SymbolCount;
        UpdateModel(*st, s);
        if (n % 997 == 0 || n == 32455) {
            ASSERT_EQ(CheckTree(*st), "") << "after update " << n;
        }
    }
}

TEST(LzhModel, FirstRebuildRunsInsideTheUpdateOfSymbol32455) {
    auto st = AllocateState();
    InitModel(*st);
    for (unsigned n = 1; n <= 32454; ++n) {
        UpdateModel(*st, (n * 7) % 40);
        ASSERT_EQ(st->Weight[RootNode], SymbolCount + n) << "no halving before the frequency sum reaches 0x8000";
    }
    EXPECT_EQ(st->Weight[RootNode], 0x8000);
    unsigned halved = 0;
    std::vector<unsigned> before(SymbolCount);
    for (unsigned s = 0; s < SymbolCount; ++s) {
        before[s] = LeafWeight(*st, s);
        // Halving rounds up, so a weight of 1 stays 1 and never becomes the zero that CheckTree
        // rejects. Symbol 5 was counted 811 times and weighs 812; it drops to 406, then rises to
        // 407 when counted. The rounded weights add up to 16,528, so the root ends at 16,529.
        halved += (before[s] + 1) / 2;
    }
    const unsigned s = 5;
    UpdateModel(*st, s);  // symbol 32,455: halve first, then count it
    EXPECT_EQ(st->Weight[RootNode], halved + 1);
    EXPECT_EQ(LeafWeight(*st, s), (before[s] + 1) / 2 + 1);
    EXPECT_EQ(LeafWeight(*st, 300), (before[300] + 1) / 2);
    EXPECT_EQ(CheckTree(*st), "");
}

TEST(LzhPositionCode, TablesFollowTheLengthGroups) {
    // First and last code of each group of u, as bit strings.
    struct Group { unsigned first, last; const char* firstCode; const char* lastCode; };
    const Group groups[] = {
        {0, 0, "000", "000"},           {1, 3, "0010", "0100"},         {4, 11, "01010", "10001"},
        {12, 23, "100100", "101111"},   {24, 47, "1100000", "1110111"}, {48, 63, "11110000", "11111111"},
    };
    auto bits = [](unsigned code, unsigned len) {
        std::string s;
        for (unsigned i = 0; i < len; ++i) s += (code >> (7 - i)) & 1 ? '1' : '0';
        return s;
    };
    for (const Group& g : groups) {
        const unsigned len = static_cast<unsigned>(std::string(g.firstCode).size());
        EXPECT_EQ(bits(PositionCode[g.first], len), g.firstCode) << "u " << g.first;
        EXPECT_EQ(bits(PositionCode[g.last], len), g.lastCode) << "u " << g.last;
        for (unsigned u = g.first; u <= g.last; ++u) {
            EXPECT_EQ(PositionCodeLen[u], len) << "u " << u;
            EXPECT_EQ(PositionCode[u] & ((1u << (8 - len)) - 1), 0u) << "code of u " << u << " is left-aligned";
            if (u > g.first) {
                EXPECT_EQ(PositionCode[u] >> (8 - len), (PositionCode[u - 1] >> (8 - len)) + 1u) << "u " << u;
            }
        }
    }
    EXPECT_EQ(PositionCode[1], 0x20);
    EXPECT_EQ(PositionCode[63], 0xFF);
    // Every 8-bit value decodes to the one u whose code begins it.
    for (unsigned b = 0; b < 256; ++b) {
        // A code of len bits begins 2^(8 - len) byte values, and the six groups cover 32 + 48 + 64
        // + 48 + 48 + 16 = 256, which leaves no gap or overlap. For example, 0x2F starts with 0010
        // and belongs to u 1 with length 4.
        unsigned matches = 0;
        for (unsigned u = 0; u < 64; ++u) {
            const unsigned len = PositionCodeLen[u];
            if ((b >> (8 - len)) == static_cast<unsigned>(PositionCode[u] >> (8 - len))) {
                ++matches;
                EXPECT_EQ(PositionDecodeHigh[b], u) << "b " << b;
                EXPECT_EQ(PositionDecodeLen[b], len) << "b " << b;
            }
        }
        EXPECT_EQ(matches, 1u) << "b " << b;
    }
}

}  // namespace stowix
