// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The compressor of each method, by number, beside the table of methods
// (methods.h): only the compressing side of the component includes this, so
// that what only expands links no compressor.

#include <array>
#include <cstdint>

#include "archive/methods.h"

namespace stowix {

using MethodCompressor = void (*)(CodingFrame& f);

// Entry i is method i's compressor; null for the rows without a codec.
inline constexpr std::array<MethodCompressor, Methods.size()> MethodCompressors = {{
    nullptr, RleCompress, LZHCompress, nullptr, LH5Compress}};

// The compressor of a method number; null for a number no codec has.
constexpr MethodCompressor FindCompressor(uint8_t Number) {
    return Number < MethodCompressors.size() ? MethodCompressors[Number] : nullptr;
}

}  // namespace stowix
