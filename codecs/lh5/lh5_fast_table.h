// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The decoding loop's tables: one 32-bit entry for each value of the next
// 12 (char code) or 8 (position code) stream bits, holding everything the
// loop needs from that one load. They are derived, once per block, from the
// decode tables MakeDecodeTable builds (symbol | length << LenShift, or
// TreeFlag | inner node).

#include <cstdint>

#include "codecs/lh5/lh5_state.h"

namespace stowix {

namespace lh5 {

// Char-code entry:
//   literal   LiteralFlag | first length << 24 | byte << 8 | bits
//   two       LiteralFlag | PairFlag | first length << 24 | second byte << 16
//             | first byte << 8 | bits (both codes, together at most 12 bits)
//   match     match length (3..256) << 8 | bits
//   long code TreeFlag | inner node << 8 (the code is longer than 12 bits:
//             walk the tree below the node from bit 12 on)
// bits is what the entry's code or codes take, 0..12, in bits 0..4; the
// byte(s) of a literal entry stand in bits 8..23 in stream order, so that
// one 16-bit store puts down both. A single-symbol code takes 0 bits.
inline constexpr uint32_t LiteralFlag = 1u << 31;
inline constexpr uint32_t LongCodeFlag = 1u << 30;
inline constexpr unsigned PairBit = 29;
inline constexpr uint32_t PairFlag = 1u << PairBit;
inline constexpr unsigned FirstLengthShift = 24;
inline constexpr uint32_t EntryBitsMask = 31;

// Position-code entry:
//   direct    (distance value + 1 without its extra bits) << 16
//             | extra bit count << 8 | code length
//   long code LongCodeFlag | inner node << 8
// The distance of a direct entry is the base plus the extra bits that follow
// the code.
inline constexpr unsigned PositionBaseShift = 16;
inline constexpr unsigned PositionExtraShift = 8;

// The decode table formats the builders start from (MakeDecodeTable's
// DecodeTableFormat with lengths): char code symbol < 512 in bits 0..8 and
// length 0..12 in bits 9..12; position code symbol < 16 in bits 0..3 and
// length 0..8 in bits 4..7; a long code's prefix TableTreeFlag | node.
inline constexpr unsigned TableTreeFlag = 0x8000;
inline constexpr unsigned CharLenShift = 9;
inline constexpr unsigned PtLenShift = 4;

struct FastTables {
    uint32_t Char[1u << CharTableBits];
    uint32_t Position[1u << PtTableBits];
};

// Fills t.Char from the char code's decode table, pairing each literal whose
// code leaves room in the 12 bits with the literal whose code follows there.
void BuildFastCharTable(const uint16_t* table, FastTables& t);
// Fills t.Position from the position code's decode table.
void BuildFastPositionTable(const uint16_t* table, FastTables& t);

// Distance value of position code p without its extra bits, and the count
// of those bits.
inline constexpr uint16_t PositionBase[NP] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};
inline constexpr uint8_t PositionExtraBits[NP] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

}  // namespace lh5

}  // namespace stowix
