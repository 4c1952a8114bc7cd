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

#include <cstddef>
#include <cstring>

#include "codecs/frame/coding_errors.h"
#include "codecs/lh5/lh5.h"
#include "codecs/lh5/lh5_bit_input.h"

namespace stowix {

namespace lh5 {
namespace {

// The fast tables the decoding loop reads, built straight from each block's
// code lengths: the code length of each direct entry sits beside its
// symbol, so that one load gives both.
//   direct entry:  symbol | length << LenShift   (bit 15 clear)
//   long code:     TreeFlag | inner node          (the entry's prefix is the
//                  first TableBits bits of longer codes)
// Char code: symbol < 512 in bits 0..8, length 0..12 in bits 9..12. Position
// code: symbol < 16 in bits 0..3, length 0..8 in bits 4..7.
constexpr unsigned TreeFlag = 0x8000;
constexpr unsigned CharLenShift = 9;
constexpr unsigned PtLenShift = 4;
constexpr DecodeTableFormat CharFastFormat{true, CharLenShift, TreeFlag};
constexpr DecodeTableFormat PtFastFormat{true, PtLenShift, TreeFlag};
static_assert(NC <= (1 << CharLenShift) && CharTableBits < (1 << (15 - CharLenShift)));
static_assert(NP <= (1 << PtLenShift) && PtTableBits < (1 << (15 - PtLenShift)));

// Reads the lengths of the code-length code (nn = NT, nbit = TBIT,
// ISpecial = 3) or of the position code (nn = NP, nbit = PBIT, ISpecial never
// reached) into PtLen and builds their table (PtTableBits wide) in format.
void ReadPtLengths(LH5ExpandState& s, unsigned nn, unsigned nbit, unsigned ISpecial, uint16_t* table,
                   DecodeTableFormat format) {
    unsigned n = GetBits(s, nbit);
    if (n == 0) {
        // One symbol, which takes no bits: its length is 0 in either format.
        unsigned v = GetBits(s, nbit);
        if (v >= nn) throw ELZHBadDecodeTable();
        std::memset(s.PtLen, 0, nn);
        for (unsigned i = 0; i < (1u << PtTableBits); ++i) table[i] = static_cast<uint16_t>(v);
        return;
    }
    // n < 2^nbit <= 32 and a zero run adds at most 3, so i stays below 35,
    // inside PtLen's PtLenSize entries; only the first nn enter the table.
    unsigned i = 0;
    while (i < n) {
        const unsigned peek = s.PeekBits();
        unsigned c = peek >> 13;
        if (c == 7) {
            unsigned mask = 0x1000;
            while (peek & mask) {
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
    MakeDecodeTable(s, nn, s.PtLen, PtTableBits, table, format);
}

// Reads the char-code lengths with the code-length code's table (PtTable)
// into CharLen and builds the char code's fast table.
void ReadCharLengths(LH5ExpandState& s, uint16_t* charFast) {
    unsigned n = GetBits(s, CBIT);
    if (n == 0) {
        unsigned v = GetBits(s, CBIT);
        if (v >= NC) throw ELZHBadDecodeTable();
        std::memset(s.CharLen.get(), 0, NC);
        for (unsigned i = 0; i < (1u << CharTableBits); ++i) charFast[i] = static_cast<uint16_t>(v);
        return;
    }
    if (n > NC) throw ELZHBadDecodeTable();
    uint8_t* len = s.CharLen.get();
    unsigned i = 0;
    while (i < n) {
        const unsigned peek = s.PeekBits();
        unsigned t = s.PtTable[peek >> 8];
        if (t >= NT) {
            unsigned mask = 0x80;
            do {
                t = (peek & mask) ? s.HuffRight[t] : s.HuffLeft[t];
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
    MakeDecodeTable(s, NC, len, CharTableBits, charFast, CharFastFormat);
}

// Distance value of position code p without its extra bits, and the count
// of those bits.
constexpr uint16_t PositionBase[NP] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};
constexpr uint8_t PositionExtraBits[NP] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
static_assert(PositionExtraBits[NP - 1] == LongestPositionExtraBits);

// The decoding loop's refill thresholds. Before a char code: the longest
// code; the threshold is the whole refill word, so that a refill leaves the
// most it can for the position step after it. Before a position code: the
// longest code and its extra bits, taken after one check.
constexpr unsigned CharRefillBelow = Refill32Bits;
constexpr unsigned PositionRefillBelow = MaxCodeLength + LongestPositionExtraBits;
static_assert(codec::RefillFits(CharRefillBelow, Refill32Bits));
static_assert(codec::BitsAfterRefill(CharRefillBelow, Refill32Bits) >= MaxCodeLength);
static_assert(codec::RefillFits(PositionRefillBelow, Refill32Bits));
static_assert(codec::BitsAfterRefill(PositionRefillBelow, Refill32Bits) >= MaxCodeLength + LongestPositionExtraBits);
// A block header is read after a full refill (Refill), from the top bits.
static_assert(RefillLevel >= 16);

// What the decoding loop indexes, kept in one block on the loop's stack:
// each table then lies at a fixed offset from the stack pointer and no
// register is spent on its address, which leaves the bit buffer, the ring
// index and the counters in registers across the cold calls (frame refills
// and flushes, tree walks).
//
// The ring is twice the window: a match is copied eight bytes at a time, at
// least two words, and may store up to RingSlack - 1 = 15 bytes past its
// end. Those land ahead of the ring position, on bytes more than
// RingSize - 15 > DICSIZ back, which no distance reaches; they are written
// again before the window gets there. The slack behind the ring takes the
// words that run past its end.
constexpr unsigned RingSize = 2 * DICSIZ;
constexpr unsigned RingMask = RingSize - 1;
constexpr unsigned RingSlack = 16;
static_assert(RingSize - (RingSlack - 1) > DICSIZ, "a copy's overrun must stay out of the window's reach");

struct ExpandTables {
    uint16_t CharFast[1u << CharTableBits];
    uint16_t PtFast[1u << PtTableBits];
    uint8_t Text[RingSize + RingSlack];   // the ring, holding at least the last DICSIZ bytes
};

// For a distance d below 8: the smallest multiple of d that is 8 or more.
constexpr uint8_t PeriodOf[8] = {0, 8, 8, 9, 8, 10, 12, 14};

// Copies a match of len bytes from distance bytes back, to the ring at dst
// (its source src = dst - distance, or in the ring's other half) and to
// the output at out, in whole words. Each word's source ends at or before
// its destination, so it holds bytes already in place; the words may run
// up to 15 bytes past the match, into the ring's harmless overrun and the
// span's unused part.
inline void CopyMatch(uint8_t* dst, const uint8_t* src, uint8_t* out, unsigned len, unsigned distance) {
    if (distance >= 8) [[likely]] {
        // Most matches are short: their two words go without a loop test.
        for (unsigned k = 0; k < 16; k += 8) {
            uint64_t w;
            std::memcpy(&w, src + k, 8);
            std::memcpy(dst + k, &w, 8);
            std::memcpy(out + k, &w, 8);
        }
        if (len <= 16) return;
#pragma GCC unroll 1
        for (unsigned k = 16; k < len; k += 8) {
            uint64_t w;
            std::memcpy(&w, src + k, 8);
            std::memcpy(dst + k, &w, 8);
            std::memcpy(out + k, &w, 8);
        }
        return;
    }
    // A distance below 8 repeats its last `distance` bytes. The first
    // `period` bytes (the smallest multiple of the distance that is 8 or
    // more) go byte by byte, in step; from there on each word's source lies
    // one period back.
    const unsigned period = PeriodOf[distance];
    const unsigned head = len < period ? len : period;
    for (unsigned k = 0; k < head; ++k) {
        const uint8_t b = src[k];
        dst[k] = b;
        out[k] = b;
    }
#pragma GCC unroll 1
    for (unsigned k = head; k < len; k += 8) {
        uint64_t w;
        std::memcpy(&w, dst + k - period, 8);
        std::memcpy(dst + k, &w, 8);
        std::memcpy(out + k, &w, 8);
    }
}

// The header of a block: the code count, then the three codes, each table
// built once, straight in the form its reader uses.
void ReadBlockHeader(LH5ExpandState& s, ExpandTables& t) {
    s.BlockRemaining = static_cast<uint16_t>(GetBits(s, 16));
    ReadPtLengths(s, NT, TBIT, 3, s.PtTable.get(), DecodeTableFormat{});
    ReadCharLengths(s, t.CharFast);
    ReadPtLengths(s, NP, PBIT, 0xFFFF, t.PtFast, PtFastFormat);
}

// A code longer than the table width w: the walk down the tree of the
// entry's inner node, from bit 63 - w of buf on. Returns the symbol, its
// code length and buf with the code consumed. Out of line, and with buf
// taken and given back by value, so that the decoding loop keeps its
// registers (and no copy of buf) across the call.
struct LongCode {
    uint64_t Buf;
    unsigned Symbol;
    unsigned Length;
};

[[gnu::noinline]] LongCode WalkTree(const LH5Trees& s, unsigned node, uint64_t buf, unsigned w, unsigned nchar,
                                    const uint8_t* lengths) {
    uint64_t b = buf << w;
    unsigned v = node;
    do {
        v = (b >> 63) ? s.HuffRight[v] : s.HuffLeft[v];
        b <<= 1;
    } while (v >= nchar);
    const unsigned n = lengths[v];
    return {buf << n, v, n};
}

}  // namespace
}  // namespace lh5

// The decoding loop keeps the bit buffer, the ring position, the block's
// code count and the frame's output span in locals; the working state's bit
// buffer is brought up to date around each block header, which the cold
// readers above take from it, and the span is handed back to the frame
// before anything else of the frame's output side runs.
//
// Bounds (checked at compile time above): a char code takes at most 16
// bits and is read with at least CharRefillBelow (32) valid; a position code
// and its extra bits take at most 16 + 12 = 28 and are read with at least
// PositionRefillBelow (28) valid; Refill32 adds 32 bits to fewer than 32, so
// the buffer never holds more than 64. A block header is read after a
// full refill, with the next 16 bits at the top as its readers expect.
// Every table holds a complete code (the readers
// reject anything else), so a direct entry's symbol is below the table's
// symbol count and a tree walk ends at a symbol within 16 - w steps, after
// which the code's length minus w bits are left to consume. The ring index
// is kept in 0..RingSize-1 by masking; the unmasked copy runs only when
// neither the source nor the destination of a match passes the ring's end
// and the span has room for the match and a copy's overrun, so its words
// stay inside the ring's slack and the frame's buffer.
void LH5Expand(CodingFrame& f, int32_t DestSize) {
    using namespace lh5;
    if (DestSize == 0) return;
    LH5ExpandState s(f);
    FillBits(s, 16);
    ExpandTables t;
    std::memset(t.Text, ' ', sizeof t.Text);

    uint64_t buf = s.BitBuf;
    unsigned count = s.BitCount;
    unsigned left = 0;   // codes left in the block; 0: a block header is next
    unsigned r = 0;
    CodingFrame::OutputSpan out = f.Output();
    // Bytes still to produce; wider than the size, so that a last match
    // that runs past it cannot wrap it.
    int64_t toGo = DestSize;

    // The next code: a byte (below 256, returned), or a match length + 253
    // with its distance (1..DICSIZ) in distance.
    // (The return type is deduced: g++ 10 takes no trailing one after the attribute.)
    auto decode = [&](unsigned& distance) __attribute__((always_inline)) {
        if (count < CharRefillBelow) Refill32(f, buf, count);
        unsigned e = t.CharFast[buf >> (64 - CharTableBits)];
        unsigned c;
        if (!(e & TreeFlag)) [[likely]] {
            c = e & 511;
            const unsigned n = e >> CharLenShift;
            buf <<= n;
            count -= n;
        } else {
            const LongCode l = WalkTree(s, e & ~TreeFlag, buf, CharTableBits, NC, s.CharLen.get());
            c = l.Symbol;
            buf = l.Buf;
            count -= l.Length;
        }
        if (c <= 255) return c;

        if (count < PositionRefillBelow) Refill32(f, buf, count);
        e = t.PtFast[buf >> (64 - PtTableBits)];
        unsigned p;
        if (!(e & TreeFlag)) [[likely]] {
            p = e & 15;
            const unsigned n = (e >> PtLenShift) & 15;
            buf <<= n;
            count -= n;
        } else {
            const LongCode l = WalkTree(s, e & ~TreeFlag, buf, PtTableBits, NP, s.PtLen);
            p = l.Symbol;
            buf = l.Buf;
            count -= l.Length;
        }
        // Position code p stands for a distance value with p - 1 extra bits
        // below its top one (none for p < 2), taken without a branch:
        // shifting buf >> 1 by 63 - extra gives 0 for no bits.
        const unsigned extra = PositionExtraBits[p];
        distance = PositionBase[p] + static_cast<unsigned>((buf >> 1) >> (63 - extra)) + 1;
        buf <<= extra;
        count -= extra;
        return c;
    };

    while (toGo > 0) {
        if (left == 0) {
            // The header's readers fetch through the working state and may
            // raise: the output so far is the frame's before they run.
            f.SetOutputCursor(out.Cursor);
            Refill(f, buf, count);   // the readers expect the next 16 bits at the top
            s.BitBuf = buf;
            s.BitCount = count;
            ReadBlockHeader(s, t);
            buf = s.BitBuf;
            count = s.BitCount;
            left = s.BlockRemaining == 0 ? 65536u : s.BlockRemaining;
        }

        // The fast run: while the span has room for the longest match and a
        // copy's overrun, codes go out without a look at the span's end, the
        // bytes still to produce are counted by the cursor alone, and the
        // copy only asks whether the match wraps around the ring.
        if (const ptrdiff_t room = out.Limit - out.Cursor - (MAXMATCH + RingSlack); room > 0) {
            uint8_t* cursor = out.Cursor;
            uint8_t* const stop = cursor + (room < toGo ? room : toGo);
            do {
                --left;
                unsigned distance;
                const unsigned c = decode(distance);
                if (c <= 255) {
                    t.Text[r] = static_cast<uint8_t>(c);
                    r = (r + 1) & RingMask;
                    *cursor++ = static_cast<uint8_t>(c);
                    continue;
                }
                const unsigned len = c - 253;
                const unsigned from = (r - distance) & RingMask;
                if (from + len <= RingSize && r + len <= RingSize) [[likely]] {
                    CopyMatch(t.Text + r, t.Text + from, cursor, len, distance);
                    r = (r + len) & RingMask;
                    cursor += len;
                } else {
                    for (unsigned k = 0; k < len; ++k) {
                        const uint8_t b = t.Text[(from + k) & RingMask];
                        t.Text[(r + k) & RingMask] = b;
                        cursor[k] = b;
                    }
                    r = (r + len) & RingMask;
                    cursor += len;
                }
            } while (left != 0 && cursor < stop);
            // A last match may have run past the bytes to produce.
            toGo -= cursor - out.Cursor;
            out.Cursor = cursor;
            continue;
        }

        // Near the span's end: one code at a time, each byte through the
        // span's check (the frame writes a full buffer at its end).
        --left;
        unsigned distance;
        const unsigned c = decode(distance);
        if (c <= 255) {
            t.Text[r] = static_cast<uint8_t>(c);
            r = (r + 1) & RingMask;
            if (out.Cursor < out.Limit)
                *out.Cursor++ = static_cast<uint8_t>(c);
            else
                out = f.EmitAtLimit(out.Cursor, static_cast<uint8_t>(c));
            --toGo;
            continue;
        }
        const unsigned len = c - 253;
        unsigned from = (r - distance) & RingMask;
        // The count goes down by the whole match, which is always copied
        // whole: a last match may run past DestSize.
        toGo -= len;
        for (unsigned k = 0; k < len; ++k) {
            const uint8_t b = t.Text[from];
            t.Text[r] = b;
            if (out.Cursor < out.Limit)
                *out.Cursor++ = b;
            else
                out = f.EmitAtLimit(out.Cursor, b);
            from = (from + 1) & RingMask;
            r = (r + 1) & RingMask;
        }
    }
    f.SetOutputCursor(out.Cursor);
}

}  // namespace stowix
