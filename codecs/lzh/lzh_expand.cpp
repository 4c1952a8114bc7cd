// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The LZH expander.
//
// Stream: a bare bit sequence, most significant bit of each byte first, with
// no header and no end marker; the caller knows the expanded size. Each
// symbol is its current code in the adaptive tree (lzh_model.h); a symbol s
// of 256 or more is a match of s - 253 bytes (3..60) and is followed at once
// by its offset p: the position code of p >> 6 and then p's low six bits.
// The match copies from p + 1 bytes back in a 4096-byte ring whose first
// 4036 bytes start out as spaces; the first output byte goes to 4036.
//
// Bit input keeps 16 bits' worth of state: before each read, when at most
// 8 bits are left, exactly one byte is fetched. The bits are held left-
// aligned in a 32-bit word here, which gives the same bits with one shift
// less per step. Bytes fetched for a symbol bit count as fetched; bytes
// fetched for an offset count as 0 when the frame reports its input used up
// right after the fetch (after a cancelled refill the frame may still hand
// out real bytes with that flag set). Past the end every bit is 0, so any
// bit sequence decodes: the expander checks nothing and stops on its count
// alone; the frame's checksum test judges the result.

#include <cstring>

#include "codecs/frame/coding_frame.h"
#include "codecs/lzh/lzh.h"
#include "codecs/lzh/lzh_model.h"
#include "codecs/lzh/lzh_position_code.h"
#include "codecs/lzh/lzh_state.h"

namespace stowix {

namespace lzh {
namespace {

// Invariant between reads: Count <= 16 valid bits at the top of Buf, the
// rest of Buf zero. So at most two fetched bytes are not yet consumed, and a
// whole stream takes in at most two bytes past its end.
static_assert(16 / 8 <= CodingFrame::ReadAheadAllowance);
struct BitInput {
    uint32_t Buf = 0;
    unsigned Count = 0;

    void RefillOffset(CodingFrame& f) {
        if (Count <= 8) {
            uint32_t b = f.FetchByte();
            if (f.InputExhausted) b = 0;
            Buf |= b << (24 - Count);
            Count += 8;
        }
    }
};

// Walks the tree from the root, one bit per level; the tree is at most 22
// levels deep (lzh_model.h), and every walk ends at a leaf whatever the bits.
inline unsigned ReadSymbol(LZHState& st, BitInput& in, CodingFrame& f) {
    const uint16_t* const child = st.Child.get();
    unsigned c = child[RootNode];
    uint32_t buf = in.Buf;
    unsigned count = in.Count;
    while (c < NodeCount) {
        if (count <= 8) {
            buf |= static_cast<uint32_t>(f.FetchByte()) << (24 - count);
            count += 8;
        }
        c = child[c + (buf >> 31)];
        buf <<= 1;
        --count;
    }
    in.Buf = buf;
    in.Count = count;
    const unsigned s = c - NodeCount;
    UpdateModel(st, s);
    return s;
}

// 8 bits hold the position code (3..8 bits) and the first offset bits; the
// remaining L - 2 low bits (1..6) follow. Count is 8..16 before each take.
inline unsigned ReadPosition(BitInput& in, CodingFrame& f) {
    in.RefillOffset(f);
    const unsigned b = in.Buf >> 24;
    in.Buf <<= 8;
    in.Count -= 8;
    const unsigned u = PositionDecodeHigh[b];
    const unsigned n = PositionDecodeLen[b] - 2u;
    in.RefillOffset(f);
    const unsigned x = in.Buf >> (32 - n);
    in.Buf <<= n;
    in.Count -= n;
    return (u << 6) | (((b << n) | x) & 0x3F);
}

}  // namespace
}  // namespace lzh

void LZHExpand(CodingFrame& f, int32_t DestSize) {
    using namespace lzh;
    if (DestSize == 0) return;
    auto state = AllocateState();
    LZHState& st = *state;
    InitModel(st);
    uint8_t* const ring = st.Ring.get();
    std::memset(ring, ' ', FirstPosition);

    BitInput in;
    unsigned r = FirstPosition;
    // Output goes straight into the frame's span, its cursor and limit in
    // registers; only at the limit does a byte go through the frame.
    CodingFrame::OutputSpan out = f.Output();
    // 64 bits: the last match may run up to 59 bytes past a size near 2^31.
    int64_t count = 0;
    while (count < DestSize) {
        const unsigned s = ReadSymbol(st, in, f);
        if (s < 256) {
            const auto b = static_cast<uint8_t>(s);
            if (out.Cursor < out.Limit) [[likely]]
                *out.Cursor++ = b;
            else
                out = f.EmitAtLimit(out.Cursor, b);
            ring[r] = b;
            r = (r + 1) & RingMask;
            ++count;
        } else {
            const unsigned p = ReadPosition(in, f);
            const unsigned len = s - 253;
            // Byte by byte: an offset below the length repeats bytes just
            // written. The unmasked copy runs when neither end of the match
            // passes the ring's end and the span has room for all of it;
            // otherwise both indexes stay inside 0..4095 by the mask.
            unsigned from = (r - p - 1) & RingMask;
            if (from + len <= RingSize && r + len <= RingSize && out.Limit - out.Cursor >= len) [[likely]] {
                const uint8_t* const src = ring + from;
                uint8_t* const dst = ring + r;
                for (unsigned k = 0; k < len; ++k) {
                    const uint8_t b = src[k];
                    dst[k] = b;
                    out.Cursor[k] = b;
                }
                out.Cursor += len;
                r = (r + len) & RingMask;
            } else {
                for (unsigned k = 0; k < len; ++k) {
                    const uint8_t b = ring[from];
                    if (out.Cursor < out.Limit)
                        *out.Cursor++ = b;
                    else
                        out = f.EmitAtLimit(out.Cursor, b);
                    ring[r] = b;
                    r = (r + 1) & RingMask;
                    from = (from + 1) & RingMask;
                }
            }
            count += len;
        }
    }
    f.SetOutputCursor(out.Cursor);
}

}  // namespace stowix
