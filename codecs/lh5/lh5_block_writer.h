// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Block output of the -lh5- compressor: the bit writer, the block buffer and
// the writing of one block with its three Huffman codes.

#include <cassert>
#include <cstdint>

#include "codecs/lh5/lh5_state.h"

namespace stowix {

namespace lh5 {

// Appends the top n (0..16) bits of x, whose lower 16 - n bits are zero
// (the canonical codes are kept left-aligned in 16 bits).
inline void PutCode(LH5BlockState& s, unsigned n, unsigned x) {
    assert(n <= 16 && x <= 0xFFFF && (x & (0xFFFFu >> n)) == 0);
    s.Bits.Put(s.Frame, n, x >> (16 - n));
}

// Appends the low n (0..16) bits of x.
inline void PutBits(LH5BlockState& s, unsigned n, unsigned x) {
    assert(n <= 16);
    s.Bits.Put(s.Frame, n, x & ((1u << n) - 1));
}

// Appends one code to the block: a literal (c < 256, p ignored) or a match
// (c = length + 253, p = distance - 1). Sends the block first when a new
// group of eight codes would start too close to the end of BlockBuf.
void OutputCode(LH5BlockState& s, unsigned c, unsigned p);

// Writes the buffered block and resets the char and position frequencies.
void SendBlock(LH5BlockState& s);

}  // namespace lh5

}  // namespace stowix
