// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "codecs/lh5/lh5_fast_table.h"

namespace stowix {

namespace lh5 {

static_assert(NC <= (1 << CharLenShift) && CharTableBits < (1 << (15 - CharLenShift)));
static_assert(NP <= (1 << PtLenShift) && PtTableBits < (1 << (15 - PtLenShift)));
static_assert(MAXMATCH < (1 << (FirstLengthShift - 8)), "a match length fits below the first length");
static_assert(CharTableBits <= EntryBitsMask && PtTableBits + NP - 2 <= EntryBitsMask);
static_assert(DICSIZ < (1 << (30 - PositionBaseShift)), "a base stays clear of the long-code flag");

void BuildFastCharTable(const uint16_t* table, FastTables& t) {
    constexpr unsigned size = 1u << CharTableBits;
    constexpr unsigned symMask = (1u << CharLenShift) - 1;
    // A literal of length len owns the 2^(12 - len) entries from a multiple
    // of that count on; in entry i + k the code that follows stands in the
    // 12 - len bits of k, so it is the one of table[k << len]. That does not
    // depend on the literal, only on its length: what the following code
    // adds to an entry (the pair flag, its byte and its length, or nothing
    // when it is no literal or does not lie wholly inside the 12 bits) is
    // worked out once per length, in Follow[len], and each literal's
    // entries are its own part plus that.
    uint32_t follow[2 * size];   // lengths 0..12: 2^(12 - len) entries each, from 2 * size - 2^(13 - len)
    bool made[CharTableBits + 1] = {};
    for (unsigned i = 0; i < size;) {
        const unsigned e = table[i];
        if (e & TableTreeFlag) {
            t.Char[i++] = LongCodeFlag | (e & ~TableTreeFlag) << 8;
            continue;
        }
        const unsigned sym = e & symMask;
        const unsigned len = e >> CharLenShift;
        const unsigned run = 1u << (CharTableBits - len);
        if (sym > 255) {
            const uint32_t entry = (sym - (256 - THRESHOLD)) << 8 | len;
            for (unsigned k = 0; k < run; ++k) t.Char[i + k] = entry;
            i += run;
            continue;
        }
        uint32_t* f = follow + (2 * size - 2 * run);
        if (!made[len]) {
            made[len] = true;
            for (unsigned k = 0; k < run; ++k) {
                const unsigned next = table[k << len];
                const unsigned sym2 = next & symMask;
                const unsigned len2 = next >> CharLenShift;
                const bool pair = !(next & TableTreeFlag) && sym2 <= 255 && len + len2 <= CharTableBits;
                f[k] = pair ? PairFlag | sym2 << 16 | len2 : 0;
            }
        }
        const uint32_t own = LiteralFlag | len << FirstLengthShift | sym << 8 | len;
        for (unsigned k = 0; k < run; ++k) t.Char[i + k] = own + f[k];
        i += run;
    }
}

void BuildFastPositionTable(const uint16_t* table, FastTables& t) {
    for (unsigned i = 0; i < (1u << PtTableBits); ++i) {
        const unsigned e = table[i];
        if (e & TableTreeFlag) {
            t.Position[i] = LongCodeFlag | (e & ~TableTreeFlag) << 8;
            continue;
        }
        const unsigned p = e & ((1u << PtLenShift) - 1);
        const unsigned len = (e >> PtLenShift) & ((1u << PtLenShift) - 1);
        t.Position[i] = uint32_t{PositionBase[p] + 1u} << PositionBaseShift |
                        uint32_t{PositionExtraBits[p]} << PositionExtraShift | len;
    }
}

}  // namespace lh5

}  // namespace stowix
