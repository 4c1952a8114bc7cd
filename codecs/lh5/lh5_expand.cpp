// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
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

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "codecs/frame/coding_errors.h"
#include "codecs/lh5/lh5.h"
#include "codecs/lh5/lh5_bit_input.h"
#include "codecs/lh5/lh5_fast_table.h"

namespace stowix {

namespace lh5 {
namespace {

// The decode tables of a block are first built in MakeDecodeTable's form
// with lengths (lh5_fast_table.h) and then turned into the loop's tables.
constexpr DecodeTableFormat CharFastFormat{true, CharLenShift, TableTreeFlag};
constexpr DecodeTableFormat PtFastFormat{true, PtLenShift, TableTreeFlag};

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

static_assert(PositionExtraBits[NP - 1] == LongestPositionExtraBits);

// The expanded bytes are decoded into a window of their own, the last DICSIZ
// bytes (spaces at the start) in front of the area being filled, so that
// every match source lies behind the cursor in one flat array: no ring
// index, no wrap. What the area holds is handed to the frame in bulk (see
// Flush); once it is nearly full the last DICSIZ bytes move to the front.
//
// A match is copied sixteen (or, for distances 8 to 15, eight) bytes at a
// time, at least 32 (16) of them, and may store up to 31 bytes past its end; two literals are put down
// with one 16-bit store even when the entry holds one. Those bytes lie ahead
// of the cursor and are written again before anything reads them. The
// slack behind the area takes them, and the area's limit leaves room for
// the most one step of the decoding loop writes.
constexpr std::size_t History = DICSIZ;
constexpr std::size_t AreaSize = 64 * 1024;
constexpr std::size_t CopyOverrun = 31;
constexpr std::size_t MostPerStep = 2 + MAXMATCH;   // two literals, then a match
constexpr std::size_t WindowSlack = 64;
constexpr std::size_t WindowSize = History + AreaSize + MostPerStep + CopyOverrun + WindowSlack;
static_assert(WindowSlack >= 1, "a lone literal's 16-bit store");

// Copies a match of len bytes from distance bytes back to q. Each word's
// source ends at or before its destination, so it holds bytes already in
// place; the words may run up to CopyOverrun bytes past the match.
inline void CopyMatch(uint8_t* q, unsigned len, unsigned distance) {
    const uint8_t* src = q - distance;
    if (distance >= 16) [[likely]] {
        // Most matches are short: their first 32 bytes go without a test
        // (the second block's source ends inside the first's destination
        // at the latest).
        unsigned char w[16];
        std::memcpy(w, src, 16);
        std::memcpy(q, w, 16);
        std::memcpy(w, src + 16, 16);
        std::memcpy(q + 16, w, 16);
        if (len <= 32) [[likely]]
            return;
#pragma GCC unroll 1
        for (unsigned k = 32; k < len; k += 16) {
            std::memcpy(w, src + k, 16);
            std::memcpy(q + k, w, 16);
        }
        return;
    }
    if (distance >= 8) {
        for (unsigned k = 0; k < 16; k += 8) {
            uint64_t w;
            std::memcpy(&w, src + k, 8);
            std::memcpy(q + k, &w, 8);
        }
#pragma GCC unroll 1
        for (unsigned k = 16; k < len; k += 8) {
            uint64_t w;
            std::memcpy(&w, src + k, 8);
            std::memcpy(q + k, &w, 8);
        }
        return;
    }
    if (distance == 1) {
        // One byte repeated.
        const uint64_t w = src[0] * uint64_t{0x0101010101010101};
#pragma GCC unroll 1
        for (unsigned k = 0; k < len; k += 8) std::memcpy(q + k, &w, 8);
        return;
    }
    // A distance of 2 to 7 repeats its last `distance` bytes. The first
    // `period` bytes (the smallest multiple of the distance that is 8 or
    // more) go byte by byte; from there on each word's source lies one
    // period back.
    constexpr uint8_t PeriodOf[8] = {0, 8, 8, 9, 8, 10, 12, 14};
    const unsigned period = PeriodOf[distance];
    const unsigned head = len < period ? len : period;
    for (unsigned k = 0; k < head; ++k) q[k] = src[k];
#pragma GCC unroll 1
    for (unsigned k = head; k < len; k += 8) {
        uint64_t w;
        std::memcpy(&w, q + k - period, 8);
        std::memcpy(q + k, &w, 8);
    }
}

// The decode tables in MakeDecodeTable's form, as the block header's readers
// build them, and the loop's tables made from them.
struct BlockTables {
    FastTables Fast;
    uint16_t Char[1u << CharTableBits];
    uint16_t Position[1u << PtTableBits];
};

// The header of a block: the code count, then the three codes.
void ReadBlockHeader(LH5ExpandState& s, BlockTables& t) {
    s.BlockRemaining = static_cast<uint16_t>(GetBits(s, 16));
    ReadPtLengths(s, NT, TBIT, 3, s.PtTable.get(), DecodeTableFormat{});
    ReadCharLengths(s, t.Char);
    ReadPtLengths(s, NP, PBIT, 0xFFFF, t.Position, PtFastFormat);
    BuildFastCharTable(t.Char, t.Fast);
    BuildFastPositionTable(t.Position, t.Fast);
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

// The bits a match takes after its char code: a position code and its extra
// bits, at most 16 + 12.
constexpr unsigned MostPositionBits = MaxCodeLength + LongestPositionExtraBits;

// Reads a match's position code and extra bits (MostPositionBits of them
// must be valid) and returns the distance, 1..DICSIZ.
[[gnu::always_inline]] inline unsigned DecodeDistance(const LH5ExpandState& s, const FastTables& t, uint64_t& buf,
                                                      unsigned& count) {
    const uint32_t e = t.Position[buf >> (64 - PtTableBits)];
    unsigned len, extra, base;
    if (!(e & LongCodeFlag)) [[likely]] {
        len = e & EntryBitsMask;
        extra = (e >> PositionExtraShift) & EntryBitsMask;
        base = e >> PositionBaseShift;
    } else {
        const LongCode l = WalkTree(s, (e & ~LongCodeFlag) >> 8, buf, PtTableBits, NP, s.PtLen);
        len = l.Length;
        extra = PositionExtraBits[l.Symbol];
        base = PositionBase[l.Symbol] + 1u;
    }
    // The extra bits taken without a branch: shifting v >> 1 by 63 - extra
    // gives 0 for none.
    const uint64_t v = buf << len;
    buf = v << extra;
    count -= len + extra;
    return base + static_cast<unsigned>((v >> 1) >> (63 - extra));
}

// The decoding state the fast loop keeps in registers, handed in and out by
// value.
struct FastState {
    uint64_t Buf;
    const uint8_t* In;
    uint8_t* Q;
    unsigned Count;
    unsigned Left;
    unsigned Scheduled;   // the bits the careful part's schedule would hold (see LH5Expand)
};

// The careful part's refill schedule: four bytes before a char code when
// fewer than CharRefillBelow bits are left, before a position code when
// fewer than PositionRefillBelow.
constexpr unsigned CharRefillBelow = Refill32Bits;
constexpr unsigned PositionRefillBelow = MaxCodeLength + LongestPositionExtraBits;
static_assert(codec::RefillFits(CharRefillBelow, Refill32Bits));
static_assert(codec::BitsAfterRefill(CharRefillBelow, Refill32Bits) >= MaxCodeLength);
static_assert(codec::RefillFits(PositionRefillBelow, Refill32Bits));
static_assert(codec::BitsAfterRefill(PositionRefillBelow, Refill32Bits) >= MaxCodeLength + LongestPositionExtraBits);

// The bits held under that schedule after a code of n bits that it would
// have refilled for below `below`. Branch-free: it runs beside the decoding
// and off its critical path.
[[gnu::always_inline]] inline unsigned Schedule(unsigned held, unsigned below, unsigned n) {
    return (held < below ? held + Refill32Bits : held) - n;
}

// The schedule after a literal entry: its first code, and the second one
// of a pair.
[[gnu::always_inline]] inline unsigned LiteralsScheduled(unsigned held, uint32_t e) {
    const unsigned first = (e >> FirstLengthShift) & EntryBitsMask;
    held = Schedule(held, CharRefillBelow, first);
    const unsigned paired = Schedule(held, CharRefillBelow, (e & EntryBitsMask) - first);
    return (e & PairFlag) ? paired : held;
}

// The fast loop (see LH5Expand): steps while the cursor is below stop, the
// block has four codes left and eight input bytes lie at or before inLast.
// Needs count < 64 and in <= inLast on entry, and st.Scheduled = st.Count.
// A function of its own, so that everything it keeps fits in registers.
[[gnu::noinline]] FastState FastRun(const LH5ExpandState& s, const FastTables& t, FastState st, uint8_t* const stop,
                                    const uint8_t* const inLast) {
    uint64_t buf = st.Buf;
    const uint8_t* in = st.In;
    uint8_t* q = st.Q;
    unsigned count = st.Count;
    unsigned left = st.Left;
    unsigned held = st.Scheduled;
    const uint8_t* const charLen = s.CharLen.get();
    // Each step begins with the bits refilled and the entry of its first
    // code loaded: the last thing a step does is the next one's refill and
    // lookup, ahead of its match copy, so that the load's latency overlaps
    // the copy. The refill stands before the step's checks, which the
    // eight bytes it may read were checked against.
    RefillFast(in, buf, count);
    uint32_t e = t.Char[buf >> (64 - CharTableBits)];
    while (q < stop && left >= 4 && in <= inLast) {
        if (e & LiteralFlag) {
            unsigned n = e & EntryBitsMask;
            buf <<= n;
            count -= n;
            held = LiteralsScheduled(held, e);
            uint16_t two = static_cast<uint16_t>(e >> 8);
            std::memcpy(q, &two, 2);
            unsigned k = 1 + ((e >> PairBit) & 1);
            q += k;
            left -= k;
            e = t.Char[buf >> (64 - CharTableBits)];
            if (e & LiteralFlag) {
                n = e & EntryBitsMask;
                buf <<= n;
                count -= n;
                held = LiteralsScheduled(held, e);
                two = static_cast<uint16_t>(e >> 8);
                std::memcpy(q, &two, 2);
                k = 1 + ((e >> PairBit) & 1);
                q += k;
                left -= k;
                RefillFast(in, buf, count);
                e = t.Char[buf >> (64 - CharTableBits)];
                continue;
            }
        }
        unsigned len;
        --left;
        if (!(e & LongCodeFlag)) [[likely]] {
            const unsigned n = e & EntryBitsMask;
            buf <<= n;
            count -= n;
            held = Schedule(held, CharRefillBelow, n);
            len = e >> 8;
        } else {
            const LongCode l = WalkTree(s, (e & ~LongCodeFlag) >> 8, buf, CharTableBits, NC, charLen);
            buf = l.Buf;
            count -= l.Length;
            held = Schedule(held, CharRefillBelow, l.Length);
            if (l.Symbol <= 255) {
                *q++ = static_cast<uint8_t>(l.Symbol);
                RefillFast(in, buf, count);
                e = t.Char[buf >> (64 - CharTableBits)];
                continue;
            }
            len = l.Symbol - (256 - THRESHOLD);
        }
        const unsigned before = count;
        const unsigned distance = DecodeDistance(s, t, buf, count);
        held = Schedule(held, PositionRefillBelow, before - count);
        RefillFast(in, buf, count);
        e = t.Char[buf >> (64 - CharTableBits)];
        CopyMatch(q, len, distance);
        q += len;
    }
    return {buf, in, q, count, left, held};
}

// The expander's window and the frame's output side: decoded bytes are
// handed to the frame's span in bulk, up to the cursor.
class Window {
public:
    explicit Window(CodingFrame& f) : f_(f), bytes_(new (std::nothrow) uint8_t[WindowSize]) {
        if (!bytes_) throw EOutOfMemory("Out of memory");
        std::memset(bytes_.get(), ' ', History);
        emitted_ = Start();
    }

    uint8_t* Start() const { return bytes_.get() + History; }
    // The cursor may go up to here before one more decoding step.
    uint8_t* Limit() const { return bytes_.get() + History + AreaSize; }

    // Hands the bytes decoded up to q to the frame (which writes each full
    // buffer as EmitByte does, and may raise as it does).
    void Flush(uint8_t* q) {
        CodingFrame::OutputSpan out = f_.Output();
        const uint8_t* p = emitted_;
        while (p < q) {
            const auto room = static_cast<std::size_t>(out.Limit - out.Cursor);
            if (room == 0) {
                emitted_ = p + 1;
                out = f_.EmitAtLimit(out.Cursor, *p++);
                continue;
            }
            const auto n = std::min(room, static_cast<std::size_t>(q - p));
            std::memcpy(out.Cursor, p, n);
            out.Cursor += n;
            p += n;
        }
        f_.SetOutputCursor(out.Cursor);
        emitted_ = q;
    }

    // Flushes, then moves the last DICSIZ bytes in front of the area again;
    // returns the new cursor.
    uint8_t* Slide(uint8_t* q) {
        Flush(q);
        std::memcpy(bytes_.get(), q - History, History);
        emitted_ = Start();
        return Start();
    }

private:
    CodingFrame& f_;
    std::unique_ptr<uint8_t[]> bytes_;
    const uint8_t* emitted_;
};

}  // namespace
}  // namespace lh5

// Two loops share the work. The fast one runs while the frame's input buffer
// has eight bytes left to load, the block four codes, the output at least
// four bytes to go and the window room for one more step; a step then needs
// no check inside it:
//   - one branch-free refill leaves at least 56 valid bits;
//   - a literal entry (one or two literals) takes at most 12 of them, and is
//     followed by a second lookup without a refill; two literal entries
//     make the step (at most 4 codes, 4 bytes);
//   - otherwise the code is a match: a char code of at most 16 bits and
//     MostPositionBits more, 44 in all, read from the 44 or more left;
//   - so a step takes at most 56 bits, and the count stays in 0..63 as the
//     refill needs; it writes at most MostPerStep bytes (plus a copy's
//     overrun) and only decodes a code while bytes are still to be
//     produced (a step begins with at least four to go and its literals
//     take at most two before the second lookup).
// The careful loop does one code at a time near the ends and reads block
// headers. Its refills follow a fixed schedule: four bytes before a char
// code when fewer than 32 bits are left and before a position code when
// fewer than 28, byte by byte through the frame (at the end of the input
// with zero bits, counted against the read-ahead allowance), and up to 57
// bits before a header. Where a stream that is cut short ends (the fetch of
// its ninth byte past the end) and where the frame refills its buffer (and
// reports progress) follow from that schedule alone: the fast loop keeps
// count of the bits the schedule would hold and, when it stops, hands back
// the whole bytes it loaded ahead of it, which all lie in the frame's
// current buffer. The careful loop hands the bytes decoded so far to the
// frame before each refill, so that whatever a refill or a block header
// raises finds the frame's output exactly as one EmitByte per byte would
// have left it.
//
// Every table holds a complete code (the readers reject anything else), so a
// direct entry's symbol is below the table's symbol count and a tree walk
// ends at a symbol within 16 - w steps. A distance is at most DICSIZ and
// the cursor never stands less than History bytes into the window, so a
// match source lies inside it.
void LH5Expand(CodingFrame& f, int32_t DestSize) {
    using namespace lh5;
    if (DestSize == 0) return;
    LH5ExpandState s(f);
    FillBits(s, 16);
    BlockTables t;
    Window win(f);

    static_assert(FastRefillLevel >= CharTableBits + MaxCodeLength + MostPositionBits);
    static_assert(RefillLevel >= MaxCodeLength + MostPositionBits, "the careful loop's one code");
    static_assert(RefillLevel >= 16, "a block header is read from the top bits");

    uint64_t buf = s.BitBuf;
    unsigned count = s.BitCount;
    const uint8_t* in = f.InputCursor();
    const uint8_t* inLimit = f.InputLimit();
    unsigned left = 0;   // codes left in the block; 0: a block header is next
    uint8_t* q = win.Start();
    uint8_t* mark = q;
    // Bytes still to produce from mark on; wider than the size, so that a
    // last match that runs past it cannot wrap it.
    int64_t toGo = DestSize;

    // Hands the frame's input cursor back for a call that fetches, and takes
    // its buffer afresh afterwards.
    auto syncInput = [&] { f.SetInputCursor(in); };
    auto takeInput = [&] {
        in = f.InputCursor();
        // After a cancelled refill the buffered bytes read as zeros: the
        // careful loop's refill sees to that.
        inLimit = f.InputExhausted ? in : f.InputLimit();
    };
    takeInput();

    for (;;) {
        toGo -= q - mark;
        mark = q;
        if (toGo <= 0) break;
        if (q > win.Limit()) q = mark = win.Slide(q);

        const ptrdiff_t room = win.Limit() - q;
        // (A byte-at-a-time refill may leave all 64 bits valid, which the
        // fast refill cannot take: codes of a single-symbol code take none.)
        // The run's first refill may take up to seven bytes before the
        // first step's check: with fewer, no step might run, and the bytes
        // handed back would leave everything as it was.
        if (left >= 4 && toGo > 3 && count < codec::BitBufferBits &&
            inLimit - in >= static_cast<ptrdiff_t>(FastRefillReads + 7) && room > 0) {
            uint8_t* const stop = q + (toGo - 3 < room ? toGo - 3 : room);
            const FastState end = FastRun(s, t.Fast, {buf, in, q, count, left, count}, stop, inLimit - FastRefillReads);
            q = end.Q;
            left = end.Left;
            // Back to the careful part's schedule: the fast part loaded
            // whole bytes ahead of it (both hold 8 * fetched - consumed
            // bits, so they differ by whole bytes), all of them from the
            // frame's current buffer, and gives those back. The bits below
            // the valid ones go too.
            assert(end.Scheduled <= end.Count && (end.Count - end.Scheduled) % 8 == 0);
            in = end.In - (end.Count - end.Scheduled) / 8;
            count = end.Scheduled;
            buf = count == 0 ? 0 : end.Buf & ~(~uint64_t{0} >> count);
            continue;
        }

        // The careful loop: one code, or a block header.
        win.Flush(q);
        syncInput();
        if (left == 0) {
            Refill(f, buf, count);   // the readers expect the next 16 bits at the top
            s.BitBuf = buf;
            s.BitCount = count;
            ReadBlockHeader(s, t);
            buf = s.BitBuf;
            count = s.BitCount;
            left = s.BlockRemaining == 0 ? 65536u : s.BlockRemaining;
            takeInput();
            continue;
        }
        if (count < CharRefillBelow) Refill32(f, buf, count);
        --left;
        const uint32_t e = t.Fast.Char[buf >> (64 - CharTableBits)];
        unsigned c;
        if (!(e & LongCodeFlag)) {
            // A pair entry's first literal alone.
            const unsigned n = (e & LiteralFlag) ? (e >> FirstLengthShift) & EntryBitsMask : e & EntryBitsMask;
            buf <<= n;
            count -= n;
            c = (e & LiteralFlag) ? (e >> 8) & 255 : (e >> 8) + (256 - THRESHOLD);
        } else {
            const LongCode l = WalkTree(s, (e & ~LongCodeFlag) >> 8, buf, CharTableBits, NC, s.CharLen.get());
            buf = l.Buf;
            count -= l.Length;
            c = l.Symbol;
        }
        if (c <= 255) {
            *q++ = static_cast<uint8_t>(c);
            takeInput();
            continue;
        }
        // The count goes down by the whole match, which is always copied
        // whole: a last match may run past DestSize.
        const unsigned len = c - (256 - THRESHOLD);
        if (count < PositionRefillBelow) Refill32(f, buf, count);
        takeInput();
        const unsigned distance = DecodeDistance(s, t.Fast, buf, count);
        CopyMatch(q, len, distance);
        q += len;
    }
    win.Flush(q);
}

}  // namespace stowix
