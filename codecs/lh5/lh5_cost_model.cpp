// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Prices and block sizes of the optimal levels.
//
// A block's code tables take about 5 bits per char code that occurs (its
// length, coded with the code-length code, and the zero runs between) and 4
// per position code, plus a fixed part (the code count, the code-length
// code, the table sizes); the estimate uses these figures, which is all the
// choice of block boundaries needs.

#include "codecs/lh5/lh5_cost_model.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "codecs/lh5/lh5_huffman.h"

namespace stowix {

namespace lh5 {
namespace {

constexpr double TableFixedBits = 16 + 5 + 19 * 3 + 9 + 4;
constexpr double TableBitsPerChar = 5;
constexpr double TableBitsPerPos = 4;

}  // namespace

void CodeLengthsOf(LH5Trees& t, unsigned n, const uint32_t* counts, uint8_t* len) {
    uint64_t total = 0;
    for (unsigned i = 0; i < n; ++i) total += counts[i];
    unsigned shift = 0;
    while ((total >> shift) + n >= 0xFFFF) ++shift;
    std::array<uint16_t, TreeSize> freq{};
    std::array<uint16_t, NC> code{};
    for (unsigned i = 0; i < n; ++i)
        freq[i] = counts[i] == 0 ? 0 : static_cast<uint16_t>(std::max<uint32_t>(counts[i] >> shift, 1));
    MakeTree(t, n, freq.data(), len, code.data());
}

void Prices::From(LH5Trees& t, const SymbolCounts& c) {
    uint8_t len[NC];
    uint64_t total = 0;
    for (uint32_t v : c.Char) total += v;
    // A symbol seen once among `total` would take about log2(total) bits.
    const uint32_t absent = std::min<uint32_t>(MaxCodeLength, static_cast<uint32_t>(std::bit_width(total)) + 1);
    CodeLengthsOf(t, NC, c.Char, len);
    for (unsigned i = 0; i < NC; ++i) Char[i] = c.Char[i] ? len[i] : absent;
    uint64_t matches = 0;
    for (uint32_t v : c.Pos) matches += v;
    const uint32_t absentPos = std::min<uint32_t>(MaxCodeLength, static_cast<uint32_t>(std::bit_width(matches)) + 1);
    CodeLengthsOf(t, NP, c.Pos, len);
    for (unsigned k = 0; k < NP; ++k) Dist[k] = (c.Pos[k] ? len[k] : absentPos) + ExtraBits(k);
}

uint64_t BlockBits(LH5Trees& t, const SymbolCounts& c) {
    uint8_t len[NC];
    uint64_t bits = 0;
    unsigned usedChar = 0;
    unsigned usedPos = 0;
    CodeLengthsOf(t, NC, c.Char, len);
    for (unsigned i = 0; i < NC; ++i) {
        bits += uint64_t{c.Char[i]} * len[i];
        usedChar += c.Char[i] != 0;
    }
    CodeLengthsOf(t, NP, c.Pos, len);
    for (unsigned k = 0; k < NP; ++k) {
        bits += uint64_t{c.Pos[k]} * (len[k] + ExtraBits(k));
        usedPos += c.Pos[k] != 0;
    }
    return bits + static_cast<uint64_t>(TableFixedBits + TableBitsPerChar * usedChar + TableBitsPerPos * usedPos);
}

double EstimateBlockBits(const uint32_t* charCounts, const uint32_t* posCounts) {
    double bits = TableFixedBits;
    uint64_t total = 0;
    for (unsigned i = 0; i < NC; ++i) total += charCounts[i];
    const double lt = std::log2(static_cast<double>(std::max<uint64_t>(total, 1)));
    for (unsigned i = 0; i < NC; ++i)
        if (const uint32_t f = charCounts[i]) bits += f * (lt - std::log2(static_cast<double>(f))) + TableBitsPerChar;
    uint64_t matches = 0;
    for (unsigned k = 0; k < NP; ++k) matches += posCounts[k];
    const double lm = std::log2(static_cast<double>(std::max<uint64_t>(matches, 1)));
    for (unsigned k = 0; k < NP; ++k)
        if (const uint32_t f = posCounts[k])
            bits += f * (lm - std::log2(static_cast<double>(f)) + ExtraBits(k)) + TableBitsPerPos;
    return bits;
}

}  // namespace lh5

}  // namespace stowix
