// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// What codes cost in an -lh5- block: prices in bits under a block's Huffman
// codes, for the optimal parser, and the estimated size of a block from its
// symbol counts, for choosing block boundaries.

#include <bit>
#include <cstdint>

#include "codecs/lh5/lh5_state.h"

namespace stowix {

namespace lh5 {

// Counts of one block's symbols: char codes (bytes, then lengths 3..256 as
// 256..509) and position codes (bit length of distance - 1).
struct SymbolCounts {
    uint32_t Char[NC] = {};
    uint32_t Pos[NP] = {};

    void AddLiteral(unsigned byte) { ++Char[byte]; }
    void AddMatch(unsigned len, unsigned dist) {
        ++Char[len + 253];
        ++Pos[PosCode(dist)];
    }
    static unsigned PosCode(unsigned dist) { return static_cast<unsigned>(std::bit_width(dist - 1u)); }
};

// The bits below the top one that a distance carries after its position
// code.
inline unsigned ExtraBits(unsigned posCode) { return posCode > 1 ? posCode - 1 : 0; }

// The code lengths MakeTree gives to counts (scaled down first when their
// sum would not fit its 16-bit weights); a lone symbol gets length 0.
void CodeLengthsOf(LH5Trees& t, unsigned n, const uint32_t* counts, uint8_t* len);

// Prices in bits of literals, lengths and distances under the codes built
// from a block's counts. A symbol the counts lack has no code yet; it is
// priced as one that would occur once.
struct Prices {
    uint32_t Char[NC];
    uint32_t Dist[NP];   // position code plus its extra bits

    void From(LH5Trees& t, const SymbolCounts& c);
    uint32_t Literal(unsigned byte) const { return Char[byte]; }
    uint32_t Length(unsigned len) const { return Char[len + 253]; }
    uint32_t Distance(unsigned dist) const { return Dist[SymbolCounts::PosCode(dist)]; }
};

// The size in bits of a block with these counts coded with codes of their
// own: the codes and extra bits exactly, the code tables estimated.
uint64_t BlockBits(LH5Trees& t, const SymbolCounts& c);

// A quick estimate of the same (entropy instead of code lengths), for the
// search of block boundaries.
double EstimateBlockBits(const uint32_t* charCounts, const uint32_t* posCounts);

}  // namespace lh5

}  // namespace stowix
