// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Levels 7 to 9 of the -lh5- compressor: optimal parsing under each block's
// own Huffman codes, block boundaries chosen by cost.

namespace stowix {

class CodingFrame;

namespace lh5 {

struct ParseEffort {
    unsigned Depth;        // tree nodes looked at per position
    unsigned NiceLength;   // a match this long is taken as it is
    unsigned BlockPasses;  // parses of each block under its own codes
};

// The effort of level 7..9.
ParseEffort ParseEffortOf(int level);

void CompressOptimally(CodingFrame& f, const ParseEffort& e);

}  // namespace lh5

}  // namespace stowix
