// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Huffman codes of the -lh5- compressor: lengths limited to 16 bits,
// canonical codes stored left-aligned in 16 bits.

#include <cstdint>

#include "codecs/lh5/lh5_state.h"

namespace stowix {

namespace lh5 {

// Builds the code of the n symbols (n <= NC) with frequencies Freq[0..n-1]
// and fills Len[0..n-1] and Code[0..n-1]. Freq must have room for the
// weights of the n - 1 inner nodes (entries n..2n-2); the tree goes into
// HuffLeft/HuffRight. Returns the root (n or more) when at least two symbols
// occur, else the one symbol that occurs (0 when none does), whose length is
// 0 and code 0. The sum of the frequencies must stay below 65,536.
unsigned MakeTree(LH5Trees& s, unsigned n, uint16_t* Freq, uint8_t* Len, uint16_t* Code);

}  // namespace lh5

}  // namespace stowix
