// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Bit input of the -lh5- stream and the builder of its decode tables.
//
// The stream is read most significant bit first. The reader always has the
// next 16 bits at hand (PeekBits()), so a decoder looks at the top bits,
// learns the length of the code there and consumes exactly that many with
// one FillBits. Past the end of the input the reader shifts in zero bits and
// never fetches again, but tells the frame of every zero byte it stands in
// (ZeroPastEnd), so that a stream cut short ends there. It reads up to
// eight bytes ahead of the bits consumed.

#include <cassert>
#include <cstdint>

#include "codecs/common/bit_budget.h"
#include "codecs/lh5/lh5_state.h"

namespace stowix {

namespace lh5 {

// The reader keeps up to 64 stream bits in a register, left-aligned, so that
// a whole code (char code, position code and its extra bits: at most
// 16 + 16 + 12 = 44 bits) can be taken after one refill. Bits below the
// valid ones are zero, so a fetched byte is simply or-ed in below them.
// RefillLevel is the most a byte-at-a-time refill can reach for: it stops
// with fewer than 8 bits free.
inline constexpr unsigned RefillLevel = codec::BitBufferBits - 7;   // bits after a refill, at least
inline constexpr unsigned LongestPositionExtraBits = NP - 2;      // position code 13: 12 extra bits
static_assert(codec::ByteRefillFits(RefillLevel));
static_assert(RefillLevel >= 2 * MaxCodeLength + LongestPositionExtraBits);
// The table readers consume at most this many bits per step: a 3-bit field
// with its unary escape, at most the field 7, the thirteen one bits PeekBits
// shows behind it and the bit that ends the run (a length of 20, which
// MakeDecodeTable then refuses).
inline constexpr unsigned LongestLengthField = 3 + 13 + 1;
static_assert(RefillLevel >= LongestLengthField);

// The buffer never holds more than 64 bits (a refill adds bytes while fewer
// than RefillLevel are valid, Refill32 adds 32 to fewer than 33, RefillFast
// whole bytes up to 63), so a
// stream whose codes all lie inside its data takes in at most eight bytes
// past its end: within what the frame allows.
static_assert(64 / 8 <= CodingFrame::ReadAheadAllowance);

// Tops buf up to at least RefillLevel valid bits, a byte at a time. Once
// the frame has reported the end of the input no byte is fetched again and
// the zeros below the valid bits stand for the rest of the stream, a byte
// at a time as well, each one reported to the frame. (The byte of the fetch
// that reported the end is the 0 it returned, so the stream reads as the
// delivered bytes, then zero bits, exactly as with a reader that fetches
// one byte when it runs dry.)
inline void Refill(CodingFrame& f, uint64_t& buf, unsigned& count) {
    while (count < RefillLevel) {
        if (f.InputExhausted) [[unlikely]]
            f.ZeroPastEnd();
        else
            buf |= uint64_t{f.FetchByte()} << (56 - count);
        count += 8;
    }
}

// The decoding loop's refill, without a branch: eight bytes are loaded at
// once and as many whole bytes taken as fit below the valid bits, which
// leaves 56 to 63 valid bits. Needs count < 64 and eight bytes readable at
// in, and holds because the buffer is always a prefix of the stream: the
// bits below the valid ones are zero or the stream's next bits, the very
// bits the load ors in there again.
inline constexpr unsigned FastRefillLevel = 56;
inline constexpr unsigned FastRefillReads = 8;

inline void RefillFast(const uint8_t*& in, uint64_t& buf, unsigned& count) {
    assert(count < codec::BitBufferBits);
    const uint64_t w = uint64_t{in[0]} << 56 | uint64_t{in[1]} << 48 | uint64_t{in[2]} << 40 |
                       uint64_t{in[3]} << 32 | uint64_t{in[4]} << 24 | uint64_t{in[5]} << 16 |
                       uint64_t{in[6]} << 8 | uint64_t{in[7]};
    buf |= w >> count;
    in += (63 - count) >> 3;
    count |= FastRefillLevel;
}

// Adds four bytes to a buffer that holds fewer than 33 valid bits: the
// refill of the decoding loop's careful part, before a code when fewer
// than a code's bits are left. Where it fetches decides where a stream cut
// short ends (the ninth byte past the end), so the fast part, which loads
// ahead, hands back what it took beyond this rule's schedule before the
// careful part goes on (lh5_expand.cpp). Same end-of-input rule as Refill.
inline constexpr unsigned Refill32Bits = 32;

// The bit buffer and its count by value: the slow refill takes and returns
// them in registers, so that the decoding loop keeps neither alive across
// the call.
struct BitWindow {
    uint64_t Buf;
    unsigned Count;
};

// The byte-by-byte form, for the last bytes of a frame buffer and the end
// of the input. Out of line: it runs about once per 2 KiB.
[[gnu::noinline]] inline BitWindow Refill32Slow(CodingFrame& f, BitWindow w) {
    for (int i = 0; i < 4; ++i) {
        if (f.InputExhausted) [[unlikely]]
            f.ZeroPastEnd();
        else
            w.Buf |= uint64_t{f.FetchByte()} << (56 - w.Count);
        w.Count += 8;
    }
    return w;
}

inline void Refill32(CodingFrame& f, uint64_t& buf, unsigned& count) {
    assert(count + Refill32Bits <= codec::BitBufferBits);
    // Four buffered bytes at once, most significant first, as four fetches
    // would give them.
    if (const uint8_t* p = f.InputCursor(); f.InputLimit() - p >= 4 && !f.InputExhausted) [[likely]] {
        const uint32_t w = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
        buf |= uint64_t{w} << (Refill32Bits - count);
        count += Refill32Bits;
        f.SetInputCursor(p + 4);
        return;
    }
    const BitWindow w = Refill32Slow(f, {buf, count});
    buf = w.Buf;
    count = w.Count;
}

// Consumes n bits (0..LongestLengthField: the table readers take up to 17
// at once, more than PeekBits shows but never more than a refill holds) and
// refills, so that the next 16 bits stand at the top again.
inline void FillBits(LH5ExpandState& s, unsigned n) {
    assert(n <= LongestLengthField && n <= s.BitCount);
    s.BitBuf <<= n;
    s.BitCount -= n;
    Refill(s.Frame, s.BitBuf, s.BitCount);
}

// The next n (0..16) bits as a number, first bit most significant.
inline unsigned GetBits(LH5ExpandState& s, unsigned n) {
    assert(n <= 16);
    unsigned x = static_cast<unsigned>(s.PeekBits()) >> (16 - n);
    FillBits(s, n);
    return x;
}

// What a decode table entry holds. Plain (the default): a symbol, or an
// inner node of the trees for the prefix of longer codes. With lengths: a
// symbol with its code length at LenShift above it, or TreeFlag with the
// inner node, so that one load gives the decoder both.
struct DecodeTableFormat {
    bool WithLengths = false;
    unsigned LenShift = 0;
    uint16_t TreeFlag = 0;
};

// Builds the decode table of width TableBits (2^TableBits entries, in
// format) and the overflow trees in HuffLeft/HuffRight for the nchar code
// lengths BitLen. Raises ELZHBadDecodeTable unless the lengths (each 0..16)
// form exactly one complete canonical code; nothing else can keep the table
// and the trees inside their arrays.
void MakeDecodeTable(LH5Trees& s, unsigned nchar, const uint8_t* BitLen, unsigned TableBits, uint16_t* Table,
                     DecodeTableFormat format = {});

}  // namespace lh5

}  // namespace stowix
