// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The one string compare of the match finders: how far two strings agree,
// eight bytes at a time, on either byte order.

#include <bit>
#include <cstdint>
#include <cstring>

namespace stowix {

namespace codec {

// For two words loaded (memcpy) from the same offset of two strings, with
// d = x XOR y not zero: the index in the word of the first byte where the
// strings differ. The first byte in memory is the lowest byte of a word on
// a little-endian machine and the highest on a big-endian one.
inline unsigned FirstDifferingByte(uint64_t d) {
    static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
                  "words are either order");
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<unsigned>(std::countr_zero(d)) >> 3;
    else
        return static_cast<unsigned>(std::countl_zero(d)) >> 3;
}

// The first index k in from..limit-1 where a[k] != b[k], or limit when they
// agree up to there (from <= limit). Reads whole words: up to 7 bytes past
// a + limit and b + limit must be readable; bytes there never change the
// result.
inline unsigned MatchLength(const uint8_t* a, const uint8_t* b, unsigned from, unsigned limit) {
    unsigned i = from;
    while (i < limit) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (const uint64_t d = x ^ y) {
            i += FirstDifferingByte(d);
            return i < limit ? i : limit;
        }
        i += 8;
    }
    return limit;
}

}  // namespace codec

}  // namespace stowix
