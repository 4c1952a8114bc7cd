// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The LZH compressor's bit output, over the bit writer both LZ methods
// share: codes are gathered top-aligned in 32-bit words here and written
// most significant bit first.

#include <cassert>
#include <cstdint>

#include "codecs/common/bit_writer.h"
#include "codecs/frame/coding_frame.h"
#include "codecs/lzh/lzh_model.h"
#include "codecs/lzh/lzh_position_code.h"
#include "codecs/lzh/lzh_state.h"

namespace stowix {

namespace lzh {

struct BitOutput {
    codec::BitWriter Bits;

    // The top n bits of v (1..32); the bits of v below them must be zero.
    void WriteBits(CodingFrame& f, unsigned n, uint32_t v) {
        assert(n >= 1 && n <= 32);
        assert(n == 32 || (v << n) == 0);
        Bits.Put(f, n, static_cast<uint32_t>(uint64_t{v} >> (32 - n)));
    }

    // The current code of s: the path from the root, a node at an odd index
    // standing for bit 1. It is gathered leaf first into the top of a 32-bit
    // word; the tree is at most 22 levels deep (lzh_model.h).
    void WriteSymbol(CodingFrame& f, LZHState& st, unsigned s) {
        const uint16_t* const parent = st.Parent.get();
        uint32_t code = 0;
        unsigned len = 0;
        unsigned k = parent[s + NodeCount];
        do {
            code = (code >> 1) | (static_cast<uint32_t>(k & 1) << 31);
            ++len;
            k = parent[k];
        } while (k != RootNode);
        WriteBits(f, len, code);
        UpdateModel(st, s);
    }

    // The position code of p >> 6, then the six low bits of p.
    void WritePosition(CodingFrame& f, unsigned p) {
        const unsigned u = p >> 6;
        const unsigned len = PositionCodeLen[u] + 6u;
        const uint32_t v = (static_cast<uint32_t>(PositionCode[u]) << 24) | ((p & 0x3Fu) << (32 - len));
        WriteBits(f, len, v);
    }

    // The pending bits, filled up with zero bits to a byte.
    void FlushBits(CodingFrame& f) { Bits.Flush(f); }
};

}  // namespace lzh

}  // namespace stowix
