// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Bit budgets of a 64-bit, left-aligned bit reader. A decoding step tops the
// buffer up only when it holds fewer than a threshold of bits, by a fixed
// number of bits at once; the two helpers say what that guarantees, so that
// each threshold can be derived from the longest code it must cover and
// checked where it is used:
//
//   static_assert(codec::RefillFits(Threshold, Added));
//   static_assert(codec::BitsAfterRefill(Threshold, Added) >= LongestStep);

namespace stowix {
namespace codec {

inline constexpr unsigned BitBufferBits = 64;

// "if (count < threshold) add `added` bits" never overflows the buffer: at
// most threshold - 1 bits are held when it adds.
constexpr bool RefillFits(unsigned threshold, unsigned added) {
    return threshold >= 1 && threshold - 1 + added <= BitBufferBits;
}

// The bits held, at least, after "if (count < threshold) add `added` bits"
// (before the end of the input, after which every further bit reads 0).
constexpr unsigned BitsAfterRefill(unsigned threshold, unsigned added) {
    return threshold < added ? threshold : added;
}

// A byte-at-a-time refill "while (count < level) add 8 bits" never
// overflows the buffer and leaves at least level bits.
constexpr bool ByteRefillFits(unsigned level) { return level >= 1 && level - 1 + 8 <= BitBufferBits; }

}  // namespace codec

}  // namespace stowix
