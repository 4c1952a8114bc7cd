// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The compression levels of method 4: which compressor and effort each
// level runs (the table is in lh5.h).

#include <algorithm>

#include "codecs/lh5/lh5.h"
#include "codecs/lh5/lh5_fast_compress.h"
#include "codecs/lh5/lh5_optimal_compress.h"

namespace stowix {

void LH5CompressLevel(CodingFrame& f, int Level) {
    const int level = std::clamp(Level, LH5MinLevel, LH5MaxLevel);
    if (level < LH5DefaultLevel)
        lh5::CompressWithChains(f, lh5::ChainEffortOf(level));
    else if (level == LH5DefaultLevel)
        LH5Compress(f);
    else
        lh5::CompressOptimally(f, lh5::ParseEffortOf(level));
}

}  // namespace stowix
