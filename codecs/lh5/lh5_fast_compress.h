// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Levels 1 to 5 of the -lh5- compressor: a hash-chain match finder with a
// bounded walk and one step of lazy evaluation, feeding the block writer of
// the default level.

namespace stowix {

class CodingFrame;

namespace lh5 {

struct ChainEffort {
    unsigned MaxChain;    // chain members looked at per search
    unsigned GoodLength;  // a pending match this long quarters the next walk
    unsigned NiceLength;  // a match this long ends the walk and is coded at once
};

// The effort of level 1..5.
ChainEffort ChainEffortOf(int level);

void CompressWithChains(CodingFrame& f, const ChainEffort& e);

}  // namespace lh5

}  // namespace stowix
