#pragma once
// Bit input of the -lh5- stream and the builder of its decode tables.
//
// The stream is read most significant bit first. The reader keeps the next
// 16 bits in PeekBits, so a decoder looks at the top bits, learns the length
// of the code there and consumes exactly that many with one FillBits. Past
// the end of the input the reader shifts in zero bits and never fetches
// again; the end is no error here.

#include <cstdint>

#include "codecs/lh5/lh5_state.h"

namespace lh5 {

// The reader's bit state in registers: PeekBits, PendingByte and
// PendingCount as plain values, for loops that must not reload them from the
// working state after every byte they store.
struct BitRegister {
    unsigned Peek;      // PeekBits, in the low 16 bits
    unsigned Pending;   // PendingByte: its top Count bits are unread, the rest zero
    unsigned Count;     // PendingCount, 0..8
};

inline BitRegister LoadBits(const LH5State& s) { return {s.PeekBits, s.PendingByte, s.PendingCount}; }
inline void StoreBits(LH5State& s, const BitRegister& b) {
    s.PeekBits = static_cast<uint16_t>(b.Peek);
    s.PendingByte = static_cast<uint8_t>(b.Pending);
    s.PendingCount = static_cast<uint8_t>(b.Count);
}

// Consumes n (0..16) bits: drops the top n bits of Peek and shifts the next
// n stream bits in at the bottom, fetching a byte whenever the pending one
// is used up. The lower bits of Pending are always zero, so the shifted-in
// bits can be added without carries; all values are unsigned and only the
// low 16 bits of Peek are kept.
inline void FillBits(CodingFrame& f, BitRegister& b, unsigned n) {
    unsigned peek = b.Peek;
    unsigned pending = b.Pending;
    unsigned count = b.Count;
    while (n > count) {
        n -= count;
        peek = (peek << count) + (pending >> (8 - count));
        pending = f.InputExhausted ? 0u : f.FetchByte();
        count = 8;
    }
    b.Peek = ((peek << n) + (pending >> (8 - n))) & 0xFFFF;
    b.Pending = (pending << n) & 0xFF;
    b.Count = count - n;
}

inline unsigned GetBits(CodingFrame& f, BitRegister& b, unsigned n) {
    unsigned x = b.Peek >> (16 - n);
    FillBits(f, b, n);
    return x;
}

// The same on the working state.
inline void FillBits(LH5State& s, unsigned n) {
    BitRegister b = LoadBits(s);
    FillBits(s.Frame, b, n);
    StoreBits(s, b);
}

// The next n (0..16) bits as a number, first bit most significant.
inline unsigned GetBits(LH5State& s, unsigned n) {
    unsigned x = static_cast<unsigned>(s.PeekBits) >> (16 - n);
    FillBits(s, n);
    return x;
}

// Builds the decode table of width TableBits (2^TableBits entries) and the
// overflow trees in HuffLeft/HuffRight for the nchar code lengths BitLen.
// Raises ELZHBadDecodeTable unless the lengths (each 0..16) form exactly one
// complete canonical code; nothing else can keep the table and the trees
// inside their arrays.
void MakeDecodeTable(LH5State& s, unsigned nchar, const uint8_t* BitLen, unsigned TableBits, uint16_t* Table);

}  // namespace lh5
