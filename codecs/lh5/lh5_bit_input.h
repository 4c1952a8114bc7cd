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

// Consumes n (0..16) bits: drops the top n bits of PeekBits and shifts the
// next n stream bits in at the bottom. The lower bits of PendingByte are
// always zero, so the shifted-in bits can be added without carries; all
// intermediate values are unsigned, and only the low 16 bits of peek matter.
inline void FillBits(LH5State& s, unsigned n) {
    unsigned peek = s.PeekBits;
    unsigned pending = s.PendingByte;
    unsigned count = s.PendingCount;
    while (n > count) {
        n -= count;
        peek = (peek << count) + (pending >> (8 - count));
        pending = s.Frame.InputExhausted ? 0u : s.Frame.FetchByte();
        count = 8;
    }
    count -= n;
    peek = (peek << n) + (pending >> (8 - n));
    s.PeekBits = static_cast<uint16_t>(peek);
    s.PendingByte = static_cast<uint8_t>(pending << n);
    s.PendingCount = static_cast<uint8_t>(count);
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
