// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Compression levels of the methods that have them (lh5: 1 fastest .. 9
// smallest, 6 its default). Kept apart from the table of methods
// (methods.h), which every expanding program links: a program that only
// expands never references these compressors, so it does not carry them.

#include <cstdint>

#include "archive/stowix_types.h"
#include "codecs/lh5/lh5.h"

namespace stowix {

class CodingFrame;

using TLevelCompressor = void (*)(CodingFrame& f, int Level);

// The compressor at a level of method Number; null for a method without
// levels.
inline TLevelCompressor FindLevelCompressor(uint8_t Number) {
    return Number == MethodLH5 ? LH5CompressLevel : nullptr;
}

}  // namespace stowix
