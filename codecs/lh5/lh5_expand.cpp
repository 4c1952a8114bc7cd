// Expander of method 4: the -lh5- bit stream.
//
// The stream is a sequence of blocks, read most significant bit first, with
// no end marker: decoding stops when the expected number of bytes is out. A
// block is
//   16 bits    number of codes in the block (0 stands for 65,536)
//   lengths of the code-length code (NT symbols; TBIT-bit count, 3-bit
//              fields with a unary escape from 7, a 2-bit zero run after the
//              third; a count of 0 is followed by the one symbol, which then
//              takes no bits)
//   lengths of the char code (NC symbols; CBIT-bit count, then symbols of
//              the code-length code: 0 one zero, 1 + 4 bits 3..18 zeros,
//              2 + CBIT bits 20..531 zeros, t >= 3 a length t - 2)
//   lengths of the position code (NP symbols; as the code-length code with
//              PBIT-bit fields and no zero run)
//   the codes: a char code c; c < 256 is a literal, else a match of
//              c - 253 bytes followed by a position code p and p - 1 extra
//              bits giving the distance - 1 (2^(p-1) + extra, or p itself
//              for p < 2).
// All Huffman codes are canonical, so the lengths alone fix them.
//
// Values taken from the stream never index outside a table: lengths above
// 16, incomplete, over-full or empty codes, single symbols beyond the symbol
// count, more than NC char lengths and zero runs past entry NC - 1 are all
// rejected with ELZHBadDecodeTable. Every decode table is then a complete
// code, so each table lookup yields a symbol or the root of a full tree, and
// each tree walk ends at a symbol within 16 - w steps.

#include <cstring>

#include "archive/stowix_errors.h"
#include "codecs/lh5/lh5.h"
#include "codecs/lh5/lh5_bit_input.h"

namespace lh5 {
namespace {

// Reads the lengths of the code-length code (nn = NT, nbit = TBIT,
// ISpecial = 3) or of the position code (nn = NP, nbit = PBIT, ISpecial never
// reached) into PtLen and builds PtTable.
void ReadPtLengths(LH5State& s, unsigned nn, unsigned nbit, unsigned ISpecial) {
    unsigned n = GetBits(s, nbit);
    if (n == 0) {
        unsigned v = GetBits(s, nbit);
        if (v >= nn) throw ELZHBadDecodeTable();
        std::memset(s.PtLen, 0, nn);
        for (int i = 0; i < 256; ++i) s.PtTable[i] = static_cast<uint16_t>(v);
        return;
    }
    // n < 2^nbit <= 32 and a zero run adds at most 3, so i stays below 35,
    // inside PtLen's 129 entries; only the first nn enter the table.
    unsigned i = 0;
    while (i < n) {
        unsigned c = s.PeekBits >> 13;
        if (c == 7) {
            unsigned mask = 0x1000;
            while (s.PeekBits & mask) {
                mask >>= 1;
                ++c;
            }
        }
        FillBits(s, c < 7 ? 3 : c - 3);
        s.PtLen[i++] = static_cast<uint8_t>(c);   // up to 20; MakeDecodeTable rejects lengths above 16
        if (i == ISpecial) {
            for (unsigned z = GetBits(s, 2); z > 0; --z) s.PtLen[i++] = 0;
        }
    }
    while (i < nn) s.PtLen[i++] = 0;
    MakeDecodeTable(s, nn, s.PtLen, PtTableBits, s.PtTable.get());
}

void ReadCharLengths(LH5State& s) {
    unsigned n = GetBits(s, CBIT);
    if (n == 0) {
        unsigned v = GetBits(s, CBIT);
        if (v >= NC) throw ELZHBadDecodeTable();
        std::memset(s.CharLen.get(), 0, NC);
        for (int i = 0; i < 4096; ++i) s.CharTable[i] = static_cast<uint16_t>(v);
        return;
    }
    if (n > NC) throw ELZHBadDecodeTable();
    uint8_t* len = s.CharLen.get();
    unsigned i = 0;
    while (i < n) {
        unsigned t = s.PtTable[s.PeekBits >> 8];
        if (t >= NT) {
            unsigned mask = 0x80;
            do {
                t = (s.PeekBits & mask) ? s.HuffRight[t] : s.HuffLeft[t];
                mask >>= 1;
            } while (t >= NT);
        }
        FillBits(s, s.PtLen[t]);
        if (t > 2) {
            len[i++] = static_cast<uint8_t>(t - 2);
        } else {
            unsigned z = t == 0 ? 1 : t == 1 ? GetBits(s, 4) + 3 : GetBits(s, CBIT) + 20;
            if (z > NC - i) throw ELZHBadDecodeTable();
            std::memset(len + i, 0, z);
            i += z;
        }
    }
    if (i < NC) std::memset(len + i, 0, NC - i);
    MakeDecodeTable(s, NC, len, CharTableBits, s.CharTable.get());
}

void ReadBlockHeader(LH5State& s) {
    s.BlockRemaining = static_cast<uint16_t>(GetBits(s, 16));
    ReadPtLengths(s, NT, TBIT, 3);
    ReadCharLengths(s);
    ReadPtLengths(s, NP, PBIT, 0xFFFF);
}

// The decoding loop keeps the bit state, the ring position and the block's
// code count in locals, so that the byte stores into the ring and the frame
// do not force them through memory; the working state is brought up to
// date around each block header.
class Decoder {
public:
    explicit Decoder(LH5State& s)
        : s_(s), f_(s.Frame), charTable_(s.CharTable.get()), charLen_(s.CharLen.get()), ptTable_(s.PtTable.get()),
          left_(s.HuffLeft.get()), right_(s.HuffRight.get()) {}

    // The next char code (0..509), reading a block header first when the
    // current block is used up.
    unsigned DecodeChar(BitRegister& b) {
        if (remaining_ == 0) {
            StoreBits(s_, b);
            ReadBlockHeader(s_);
            b = LoadBits(s_);
            remaining_ = s_.BlockRemaining;
        }
        remaining_ = (remaining_ - 1) & 0xFFFF;   // a count of 0 gives 65,536 codes
        unsigned j = charTable_[b.Peek >> 4];
        if (j < NC) [[likely]] {
            FillBits(f_, b, charLen_[j]);
        } else {
            FillBits(f_, b, CharTableBits);
            unsigned mask = 0x8000;
            do {
                j = (b.Peek & mask) ? right_[j] : left_[j];
                mask >>= 1;
            } while (j >= NC);
            FillBits(f_, b, charLen_[j] - CharTableBits);
        }
        return j;
    }

    // The next distance value (distance - 1, 0..8191).
    unsigned DecodePosition(BitRegister& b) {
        unsigned j = ptTable_[b.Peek >> 8];
        if (j < NP) [[likely]] {
            FillBits(f_, b, s_.PtLen[j]);
        } else {
            FillBits(f_, b, PtTableBits);
            unsigned mask = 0x8000;
            do {
                j = (b.Peek & mask) ? right_[j] : left_[j];
                mask >>= 1;
            } while (j >= NP);
            FillBits(f_, b, s_.PtLen[j] - PtTableBits);
        }
        if (j != 0) j = (1u << (j - 1)) + GetBits(f_, b, j - 1);
        return j;
    }

    void SyncBlockCount() { s_.BlockRemaining = static_cast<uint16_t>(remaining_); }

private:
    LH5State& s_;
    CodingFrame& f_;
    const uint16_t* charTable_;
    const uint8_t* charLen_;
    const uint16_t* ptTable_;
    const uint16_t* left_;
    const uint16_t* right_;
    unsigned remaining_ = 0;
};

}  // namespace
}  // namespace lh5

void LH5Expand(CodingFrame& f, int32_t DestSize) {
    using namespace lh5;
    if (DestSize == 0) return;
    LH5State s(f, false);
    FillBits(s, 16);
    uint8_t* text = s.Text.get();
    std::memset(text, ' ', DICSIZ);
    Decoder d(s);
    BitRegister b = LoadBits(s);
    // The ring index stays in 0..DICSIZ-1: every step masks it. The count is
    // wider than the size, so that a last match near 2^31 cannot wrap it.
    unsigned r = 0;
    int64_t count = 0;
    while (count < DestSize) {
        unsigned c = d.DecodeChar(b);
        if (c <= 255) {
            text[r] = static_cast<uint8_t>(c);
            r = (r + 1) & (DICSIZ - 1);
            f.EmitByte(static_cast<uint8_t>(c));
            ++count;
        } else {
            const unsigned len = c - 253;
            unsigned from = (r - d.DecodePosition(b) - 1) & (DICSIZ - 1);
            // The count grows by the whole match, which is always copied
            // whole: a last match may run past DestSize.
            count += len;
            const unsigned start = r;
            if (from + len <= DICSIZ && r + len <= DICSIZ && (from > r || r - from >= len)) {
                // Neither end wraps, and the source lies either wholly
                // before the destination or behind its start, where a
                // forward copy is what memmove does.
                std::memmove(text + r, text + from, len);
                r = (r + len) & (DICSIZ - 1);
            } else {
                // Byte by byte: a distance below the length repeats the
                // bytes just written.
                for (unsigned k = 0; k < len; ++k) {
                    text[r] = text[from];
                    from = (from + 1) & (DICSIZ - 1);
                    r = (r + 1) & (DICSIZ - 1);
                }
            }
            // Then out through the frame, in at most two pieces of the ring
            // (len <= 256 < DICSIZ, so the match wraps at most once).
            const unsigned first = start + len <= DICSIZ ? len : DICSIZ - start;
            for (const uint8_t *p = text + start, *e = p + first; p < e; ++p) f.EmitByte(*p);
            for (const uint8_t *p = text, *e = p + (len - first); p < e; ++p) f.EmitByte(*p);
        }
    }
    StoreBits(s, b);
    d.SyncBlockCount();
}
