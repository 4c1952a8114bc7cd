// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The shared string compare against a byte-by-byte model: every position of
// the first difference, every start and limit around the word edges.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codecs/common/match_length.h"

namespace stowix {

namespace {
unsigned ModelLength(const uint8_t* a, const uint8_t* b, unsigned from, unsigned limit) {
    unsigned i = from;
    while (i < limit && a[i] == b[i]) ++i;
    return i < limit ? i : limit;
}
}  // namespace

TEST(MatchLength, AgreesWithAByteLoop) {
    constexpr unsigned Span = 80;
    std::vector<uint8_t> a(Span + 8), b(Span + 8);
    for (unsigned i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<uint8_t>(i * 37 + 11);
    for (unsigned diff = 0; diff <= Span; ++diff) {
        std::vector<uint8_t> c = b;
        if (diff < Span) c[diff] ^= static_cast<uint8_t>(1u << (diff % 8));  // one bit, high or low in its byte
        for (unsigned from = 0; from <= 20; ++from) {
            for (unsigned limit : {from, from + 1, 7u, 8u, 9u, 16u, 59u, 60u, 61u, Span}) {
                if (limit < from) continue;
                ASSERT_EQ(codec::MatchLength(a.data(), c.data(), from, limit),
                          ModelLength(a.data(), c.data(), from, limit))
                    << "difference at " << diff << ", from " << from << ", limit " << limit;
            }
        }
    }
}

TEST(MatchLength, FirstDifferingByteIsTheFirstInMemory) {
    for (unsigned at = 0; at < 8; ++at) {
        uint8_t x[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        uint8_t y[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        y[at] = 0xFF;
        if (at + 1 < 8) y[at + 1] = 0;  // a later difference must not count
        uint64_t wx, wy;
        std::memcpy(&wx, x, 8);
        std::memcpy(&wy, y, 8);
        EXPECT_EQ(codec::FirstDifferingByte(wx ^ wy), at);
    }
}

}  // namespace stowix
