// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Decode tables of the canonical -lh5- codes.
//
// A code of length L <= w (the table width) owns the 2^(w-L) consecutive
// table entries that begin with it. Codes longer than w share w-bit
// prefixes; the entry of such a prefix holds the root of a binary tree in
// HuffLeft/HuffRight whose inner nodes are numbered from nchar upward. A
// value below nchar is a symbol, a value of nchar or more an inner node.
//
// Only a complete code (Kraft sum exactly 2^16 in 16-bit units) with lengths
// of at most 16 is accepted. For such a code the short codes and the prefixes
// of the long ones tile the table exactly, every tree is full (each walk ends
// at a symbol after L - w steps) and at most nchar - 1 inner nodes are made,
// so node numbers stay below 2 * nchar - 1, inside the tree arrays.

#include <cstring>

#include "codecs/frame/coding_errors.h"
#include "codecs/lh5/lh5_bit_input.h"

namespace stowix {

namespace lh5 {

void MakeDecodeTable(LH5Trees& s, unsigned nchar, const uint8_t* BitLen, unsigned TableBits, uint16_t* Table,
                     DecodeTableFormat format) {
    uint32_t Count[MaxCodeLength + 1] = {};
    uint32_t Weight[MaxCodeLength + 1];
    uint32_t Start[MaxCodeLength + 2];

    for (unsigned i = 0; i < nchar; ++i) {
        if (BitLen[i] > MaxCodeLength) throw ELZHBadDecodeTable();
        ++Count[BitLen[i]];
    }
    uint32_t sum = 0;
    for (int L = 1; L <= MaxCodeLength; ++L) {
        Weight[L] = 1u << (16 - L);
        Start[L] = sum;
        sum += Weight[L] * Count[L];
    }
    Start[MaxCodeLength + 1] = sum;
    // Over-full, incomplete and empty codes alike.
    if (sum != 0x10000) throw ELZHBadDecodeTable();

    const unsigned shift = 16 - TableBits;
    const uint32_t tableSize = 1u << TableBits;
    for (unsigned L = 1; L <= TableBits; ++L) {
        Start[L] >>= shift;
        Weight[L] >>= shift;
    }
    const uint32_t first = Start[TableBits + 1] >> shift;
    if (first < tableSize) std::memset(Table + first, 0, (tableSize - first) * sizeof(uint16_t));

    unsigned avail = nchar;
    uint16_t* left = s.HuffLeft.get();
    uint16_t* right = s.HuffRight.get();
    for (unsigned sym = 0; sym < nchar; ++sym) {
        const unsigned L = BitLen[sym];
        if (L == 0) continue;
        const uint32_t next = Start[L] + Weight[L];
        if (L <= TableBits) {
            // [Start, next) lies inside the table: the short codes' entries
            // add up to at most tableSize.
            const auto entry = static_cast<uint16_t>(format.WithLengths ? sym | (L << format.LenShift) : sym);
            for (uint32_t i = Start[L]; i < next; ++i) Table[i] = entry;
        } else {
            // The table entry of the prefix, then the tree below it; an
            // entry or link of 0 has no node yet (nodes are nchar or more).
            uint16_t& prefix = Table[Start[L] >> shift];
            if (prefix == 0) {
                right[avail] = 0;
                left[avail] = 0;
                prefix = static_cast<uint16_t>(format.TreeFlag | avail++);
            }
            unsigned v = prefix & ~unsigned{format.TreeFlag};
            unsigned bits = (Start[L] << TableBits) & 0xFFFF;
            uint16_t* place = (bits & 0x8000) ? &right[v] : &left[v];
            bits = (bits << 1) & 0xFFFF;
            for (unsigned k = L - TableBits - 1; k > 0; --k) {
                if (*place == 0) {
                    right[avail] = 0;
                    left[avail] = 0;
                    *place = static_cast<uint16_t>(avail++);
                }
                v = *place;
                place = (bits & 0x8000) ? &right[v] : &left[v];
                bits = (bits << 1) & 0xFFFF;
            }
            *place = static_cast<uint16_t>(sym);
        }
        Start[L] = next;
    }
}

}  // namespace lh5

}  // namespace stowix
