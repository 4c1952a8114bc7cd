// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The round trip the coding targets share: data compressed with the method
// (at the level, 0 for the component's default) must expand to exactly
// data, with the same byte sum both ways; anything else aborts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/stowix.h"
#include "platform/rtl/streams.h"

namespace stowix::fuzz {

inline void CheckRoundTrip(const uint8_t* data, size_t size, uint8_t method, int level) {
    const auto n = static_cast<int32_t>(size);
    TMemoryStream plain(data, size);
    TMemoryStream coded;
    TStowix c;
    c.NoOutputLimit = true;  // the stream may outgrow the input
    c.CompressionLevel = level;
    int32_t sumIn = 0;
    c.RunCodec(coded, plain, n, 0, method, sumIn, cpCompress, false);

    TMemoryStream source(std::vector<uint8_t>(coded.Bytes()));
    TMemoryStream back;
    TStowix d;
    int32_t sumOut = 0;
    d.RunCodec(back, source, static_cast<int32_t>(coded.Bytes().size()), n, method, sumOut, cpExpand, false);
    const auto& b = back.Bytes();
    if (b.size() != size || sumIn != sumOut || (size > 0 && std::memcmp(b.data(), data, size) != 0)) std::abort();
}

}  // namespace stowix::fuzz
