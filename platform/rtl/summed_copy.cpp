// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/rtl/summed_copy.h"

#include <algorithm>
#include <vector>

namespace stowix {

int32_t CopySummed(TStream& dest, TStream& source, int32_t size) {
    std::vector<uint8_t> block(static_cast<std::size_t>(std::clamp(size, 0, 65536)));
    uint32_t sum = 0;
    for (int32_t left = size; left > 0;) {
        // n <= block.size(): block holds min(size, 65536) bytes and left <= size.
        const int32_t n = std::min(left, static_cast<int32_t>(block.size()));
        source.ReadBuffer(block.data(), n);
        for (int32_t i = 0; i < n; ++i) sum += block[static_cast<std::size_t>(i)];
        dest.WriteBuffer(block.data(), n);
        left -= n;
    }
    return static_cast<int32_t>(sum);
}

}  // namespace stowix
