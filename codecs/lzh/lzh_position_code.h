// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The fixed prefix code of the upper six bits of a match offset.
//
// An offset p (0..4095) is sent as a canonical prefix code of 3 to 8 bits
// for u = p >> 6, followed by the low six bits of p verbatim. The code is
// given by how many values of u get each length (1 of 3 bits, 3 of 4, 8 of
// 5, 12 of 6, 24 of 7, 16 of 8, in order of u); inside a length group the
// code rises by one from one u to the next, and a longer group continues
// from the last code, plus one, shifted left.
//
// The four tables are built from those group sizes at compile time:
// PositionCode[u] is the code of u left-aligned in 8 bits, and for every
// 8-bit value b PositionDecodeHigh[b] / PositionDecodeLen[b] are the u whose
// code begins b and that code's length.

#include <array>
#include <cstdint>

namespace stowix {

namespace lzh {

struct PositionCodeTables {
    std::array<uint8_t, 64> CodeLen{};
    std::array<uint8_t, 64> Code{};
    std::array<uint8_t, 256> DecodeHigh{};
    std::array<uint8_t, 256> DecodeLen{};
};

// Values of u per code length 3, 4, ..., 8.
inline constexpr std::array<unsigned, 6> PositionGroupSizes = {1, 3, 8, 12, 24, 16};

constexpr PositionCodeTables BuildPositionCodeTables() {
    PositionCodeTables t;
    unsigned u = 0;
    unsigned code = 0;  // next code of the current length, right-aligned
    for (unsigned g = 0; g < PositionGroupSizes.size(); ++g) {
        const unsigned len = 3 + g;
        for (unsigned n = 0; n < PositionGroupSizes[g]; ++n, ++u, ++code) {
            t.CodeLen[u] = static_cast<uint8_t>(len);
            t.Code[u] = static_cast<uint8_t>(code << (8 - len));
            for (unsigned b = t.Code[u]; b < t.Code[u] + (1u << (8 - len)); ++b) {
                t.DecodeHigh[b] = static_cast<uint8_t>(u);
                t.DecodeLen[b] = static_cast<uint8_t>(len);
            }
        }
        code <<= 1;
    }
    return t;
}

inline constexpr PositionCodeTables PositionTables = BuildPositionCodeTables();
inline constexpr const std::array<uint8_t, 64>& PositionCodeLen = PositionTables.CodeLen;
inline constexpr const std::array<uint8_t, 64>& PositionCode = PositionTables.Code;
inline constexpr const std::array<uint8_t, 256>& PositionDecodeHigh = PositionTables.DecodeHigh;
inline constexpr const std::array<uint8_t, 256>& PositionDecodeLen = PositionTables.DecodeLen;

// The code fills the 8-bit space exactly: the last code is all ones.
static_assert(PositionTables.Code[63] == 0xFF && PositionTables.CodeLen[63] == 8);
static_assert(PositionTables.Code[1] == 0x20 && PositionTables.CodeLen[0] == 3);

}  // namespace lzh

}  // namespace stowix
