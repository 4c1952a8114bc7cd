#pragma once
// The LZH compressor's bit output: bits go out most significant first, and
// a byte is emitted as soon as its eighth bit is in.
//
// Invariant between writes: Count (0..7) pending bits stand at the top of
// Acc and the rest of Acc is zero. A write adds at most 32 bits, so at most
// 39 bits are ever pending and the 64-bit accumulator never overflows.

#include <cassert>
#include <cstdint>

#include "codecs/frame/coding_frame.h"
#include "codecs/lzh/lzh_model.h"
#include "codecs/lzh/lzh_position_code.h"
#include "codecs/lzh/lzh_state.h"

namespace lzh {

struct BitOutput {
    uint64_t Acc = 0;
    unsigned Count = 0;

    // The top n bits of v (1..32); the bits of v below them must be zero.
    void WriteBits(CodingFrame& f, unsigned n, uint32_t v) {
        assert(n >= 1 && n <= 32 && Count < 8);
        assert(n == 32 || (v << n) == 0);
        Acc |= static_cast<uint64_t>(v) << (32 - Count);
        Count += n;
        while (Count >= 8) {
            f.EmitByte(static_cast<uint8_t>(Acc >> 56));
            Acc <<= 8;
            Count -= 8;
        }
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
    void FlushBits(CodingFrame& f) {
        if (Count > 0) f.EmitByte(static_cast<uint8_t>(Acc >> 56));
        Acc = 0;
        Count = 0;
    }
};

}  // namespace lzh
