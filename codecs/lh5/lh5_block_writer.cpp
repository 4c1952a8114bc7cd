// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Writing -lh5- blocks.
//
// BlockBuf holds the codes of the current block in groups of up to eight,
// each led by a flag byte whose bits (bit 7 first) mark matches. A literal
// takes one byte; a match three: length - 3, then distance - 1 high byte
// first. A group takes at most 25 bytes and a block is sent only before a
// group starts at or beyond byte 16,360, so BlockPos never passes 16,384 and
// a block holds at most 14,544 codes: the 16-bit code count of the header
// and the 16-bit frequency sums of MakeTree cannot overflow.
//
// A block is written as its code count, the code-length code, the char-code
// lengths (coded with the code-length code), the position-code lengths and
// then the codes, in the format the expander reads.

#include "codecs/lh5/lh5_block_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "codecs/lh5/lh5_huffman.h"

namespace stowix {

namespace lh5 {
namespace {

// 0 for 0, else 1 + the index of the highest set bit.
inline unsigned BitLength(unsigned p) { return static_cast<unsigned>(std::bit_width(p)); }

// The char-code lengths that are sent: NC trimmed of trailing zeros.
unsigned SentCharLengths(const LH5BlockState& s) {
    unsigned n = NC;
    while (n > 0 && s.CharLen[n - 1] == 0) --n;
    return n;
}

// The length of the zero run at i, not beyond n.
unsigned ZeroRun(const LH5BlockState& s, unsigned i, unsigned n) {
    unsigned k = i;
    while (k < n && s.CharLen[k] == 0) ++k;
    return k - i;
}

// Frequencies of the code-length code's symbols as WriteCharLengths uses
// them.
void CountLenFreq(LH5BlockState& s) {
    std::fill(s.LenFreq, s.LenFreq + NT, uint16_t{0});
    const unsigned n = SentCharLengths(s);
    unsigned i = 0;
    while (i < n) {
        unsigned k = s.CharLen[i];
        if (k != 0) {
            ++s.LenFreq[k + 2];
            ++i;
            continue;
        }
        unsigned run = ZeroRun(s, i, n);
        i += run;
        if (run <= 2) {
            s.LenFreq[0] = static_cast<uint16_t>(s.LenFreq[0] + run);
        } else if (run <= 18) {
            ++s.LenFreq[1];
        } else if (run == 19) {
            ++s.LenFreq[0];
            ++s.LenFreq[1];
        } else {
            ++s.LenFreq[2];
        }
    }
}

inline void PutLenSymbol(LH5BlockState& s, unsigned t) { PutCode(s, s.PtLen[t], s.PtCode[t]); }

void WriteCharLengths(LH5BlockState& s) {
    const unsigned n = SentCharLengths(s);
    PutBits(s, CBIT, n);
    unsigned i = 0;
    while (i < n) {
        unsigned k = s.CharLen[i];
        if (k != 0) {
            PutLenSymbol(s, k + 2);
            ++i;
            continue;
        }
        unsigned run = ZeroRun(s, i, n);
        i += run;
        if (run <= 2) {
            for (; run > 0; --run) PutLenSymbol(s, 0);
        } else if (run <= 18) {
            PutLenSymbol(s, 1);
            PutBits(s, 4, run - 3);
        } else if (run == 19) {
            PutLenSymbol(s, 0);
            PutLenSymbol(s, 1);
            PutBits(s, 4, 15);
        } else {
            PutLenSymbol(s, 2);
            PutBits(s, CBIT, run - 20);
        }
    }
}

// Lengths of the code-length code (ISpecial = 3: after the third length a
// 2-bit count of zero lengths at 3..5) or of the position code.
void WritePtLengths(LH5BlockState& s, unsigned n, unsigned nbit, unsigned ISpecial) {
    while (n > 0 && s.PtLen[n - 1] == 0) --n;
    PutBits(s, nbit, n);
    unsigned i = 0;
    while (i < n) {
        unsigned k = s.PtLen[i++];
        if (k <= 6)
            PutBits(s, 3, k);
        else
            PutBits(s, k - 3, 0xFFFE);   // k - 4 one bits and a zero
        if (i == ISpecial) {
            while (i < 6 && s.PtLen[i] == 0) ++i;
            PutBits(s, 2, i - 3);
        }
    }
}

}  // namespace

void OutputCode(LH5BlockState& s, unsigned c, unsigned p) {
    s.FlagMask = static_cast<uint8_t>(s.FlagMask >> 1);
    if (s.FlagMask == 0) {
        s.FlagMask = 0x80;
        if (s.BlockPos >= static_cast<uint32_t>(s.BlockCapacity) - 1 - 24) {
            SendBlock(s);
            s.BlockPos = 0;
        }
        s.FlagPos = s.BlockPos++;
        s.BlockBuf[s.FlagPos] = 0;
    }
    s.BlockBuf[s.BlockPos++] = static_cast<uint8_t>(c);
    ++s.CharFreq[c];
    if (c >= 256) {
        s.BlockBuf[s.FlagPos] = static_cast<uint8_t>(s.BlockBuf[s.FlagPos] | s.FlagMask);
        s.BlockBuf[s.BlockPos++] = static_cast<uint8_t>(p >> 8);
        s.BlockBuf[s.BlockPos++] = static_cast<uint8_t>(p);
        ++s.PosFreq[BitLength(p)];
    }
}

void SendBlock(LH5BlockState& s) {
    const unsigned root = MakeTree(s, NC, s.CharFreq.get(), s.CharLen.get(), s.CharCode.get());
    const unsigned size = s.CharFreq[root];
    PutBits(s, 16, size);
    if (root >= NC) {
        CountLenFreq(s);
        unsigned r = MakeTree(s, NT, s.LenFreq, s.PtLen, s.PtCode.get());
        if (r >= NT) {
            WritePtLengths(s, NT, TBIT, 3);
        } else {
            PutBits(s, TBIT, 0);
            PutBits(s, TBIT, r);
        }
        WriteCharLengths(s);
    } else {
        // One char code only: an empty code-length code, then that code.
        PutBits(s, TBIT, 0);
        PutBits(s, TBIT, 0);
        PutBits(s, CBIT, 0);
        PutBits(s, CBIT, root);
    }
    unsigned r = MakeTree(s, NP, s.PosFreq, s.PtLen, s.PtCode.get());
    if (r >= NP) {
        WritePtLengths(s, NP, PBIT, 0xFFFF);
    } else {
        PutBits(s, PBIT, 0);
        PutBits(s, PBIT, r);
    }

    // The codes, through a local copy of the bit writer, which the loop
    // keeps in registers; each byte still leaves as soon as its last bit is
    // filled, so the stream and the order of EmitByte calls are those of
    // PutCode.
    codec::BitWriter bits = s.Bits;
    CodingFrame& f = s.Frame;
    const uint8_t* charLen = s.CharLen.get();
    const uint16_t* charCode = s.CharCode.get();
    auto put = [&](unsigned n, unsigned x) {   // top n (0..16) bits of the 16-bit x
        bits.Put(f, n, x >> (16 - n));
    };
    const uint8_t* buf = s.BlockBuf.get();
    unsigned pos = 0;
    unsigned flags = 0;
    for (unsigned i = 0; i < size; ++i) {
        if ((i & 7) == 0)
            flags = buf[pos++];
        else
            flags = (flags << 1) & 0xFF;
        if (flags & 0x80) {
            const unsigned c = buf[pos] + 256u;
            put(charLen[c], charCode[c]);
            const unsigned p = (static_cast<unsigned>(buf[pos + 1]) << 8) | buf[pos + 2];
            const unsigned k = BitLength(p);
            put(s.PtLen[k], s.PtCode[k]);
            if (k > 1) put(k - 1, (p << (17 - k)) & 0xFFFF);   // the bits below the top one
            pos += 3;
        } else {
            const unsigned c = buf[pos++];
            put(charLen[c], charCode[c]);
        }
    }
    s.Bits = bits;
    std::memset(s.CharFreq.get(), 0, NC * sizeof(uint16_t));
    std::fill(s.PosFreq, s.PosFreq + NP, uint16_t{0});
}

}  // namespace lh5

}  // namespace stowix
