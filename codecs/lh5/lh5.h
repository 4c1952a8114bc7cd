// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Method 4: LZ coding over an 8 KiB window with static Huffman codes, the
// -lh5- bit stream.

#include <cstdint>

namespace stowix {

class CodingFrame;

void LH5Expand(CodingFrame& f, int32_t DestSize);

// Compression levels. Every level writes -lh5- blocks that any reader of
// the format expands; they differ in how the codes are chosen:
//   1..5  a hash-chain match finder with one step of lazy evaluation
//         (lh5_fast_compress.cpp), walking 8 chain members at 1 up to 128
//         at 5;
//   6     the default: the trie's longest match with one step of lazy
//         evaluation (lh5_compress.cpp), whose streams stay byte for byte
//         as they are;
//   7..9  optimal parsing under each block's own Huffman codes, with block
//         boundaries chosen by cost (lh5_optimal_compress.cpp); more search
//         and more parse passes as the level rises.
inline constexpr int LH5MinLevel = 1;
inline constexpr int LH5MaxLevel = 9;
inline constexpr int LH5DefaultLevel = 6;

// The default level.
void LH5Compress(CodingFrame& f);
// Level LH5MinLevel..LH5MaxLevel; another value is taken as the nearest one.
void LH5CompressLevel(CodingFrame& f, int Level);

}  // namespace stowix
