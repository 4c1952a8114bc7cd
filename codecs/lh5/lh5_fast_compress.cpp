// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Levels 1 to 5: LZ77 over the 8 KiB window with a hash-chain match finder,
// coded by the default level's block writer.
//
// Finder. Head[h] is the latest position whose first three bytes hash to h,
// Prev[p mod 8192] the position before p in p's chain (0: none). A chain
// runs from newer to older positions, so a walk stops at the first member
// more than 8192 back (distance 8192 is the farthest the format codes) or
// after MaxChain members. Prev[p mod 8192] is written when p is inserted and
// overwritten only when p + 8192 is, which happens after every search that
// may still reach p; so while a walk is within the window every link it
// follows is the one its member wrote (a link that does not lead back in
// time ends the walk all the same).
//
// Coding: the match found at a position is coded only when the next
// position offers no longer one (one step of lazy evaluation); a match of
// NiceLength or more is coded at once. Every position a match covers
// enters the chains.
//
// Every match is cut to the bytes that remain and to 256, so none reaches
// past the end of the input. The walk compares eight bytes at a time; the
// window's slack makes the up to seven bytes read past the limit readable,
// and what they hold never changes a length.

#include "codecs/lh5/lh5_fast_compress.h"

#include <algorithm>
#include <memory>
#include <new>

#include "codecs/common/match_length.h"
#include "codecs/lh5/lh5_block_writer.h"
#include "codecs/lh5/lh5_input_window.h"
#include "codecs/lh5/lh5_state.h"

namespace stowix {

namespace lh5 {
namespace {

constexpr unsigned HashBits = 15;
constexpr uint32_t Chunk = 1u << 16;
constexpr uint32_t WindowMask = DICSIZ - 1;

struct Found {
    unsigned Len = 0;    // 0, or 3..256
    unsigned Dist = 0;   // 1..8192
};

class ChainFinder {
public:
    explicit ChainFinder(const ChainEffort& e) : e_(e) {
        head_.reset(new (std::nothrow) uint32_t[1u << HashBits]());
        prev_.reset(new (std::nothrow) uint32_t[DICSIZ]());
        if (!head_ || !prev_) throw EOutOfMemory("Out of memory");
    }

    // Enters pos, whose three bytes at p are held.
    void Insert(uint32_t pos, const uint8_t* p) {
        uint32_t& h = head_[Hash3<HashBits>(p)];
        prev_[pos & WindowMask] = h;
        h = pos;
    }

    // The longest match for pos (at p) of at most `limit` (3..256) bytes
    // among the inserted positions, looking at most at `chain` members.
    // Only matches longer than `atLeast` are of interest.
    Found Search(uint32_t pos, const uint8_t* p, unsigned limit, unsigned chain, unsigned atLeast) const {
        Found best;
        unsigned bestLen = std::max(atLeast, 2u);
        if (bestLen >= limit) return best;
        uint32_t m = head_[Hash3<HashBits>(p)];
        const uint32_t floor = pos - DICSIZ;   // pos > DICSIZ: positions start at Origin
        while (m >= floor && chain-- > 0) {
            const uint8_t* q = p - (pos - m);
            // The byte that would make the match longer first: most members
            // fail there.
            if (q[bestLen] == p[bestLen] && q[0] == p[0] && q[1] == p[1]) {
                const unsigned len = codec::MatchLength(p, q, 2, limit);
                if (len > bestLen) {
                    bestLen = len;
                    best.Len = len;
                    best.Dist = pos - m;
                    if (len >= e_.NiceLength || len == limit) break;
                }
            }
            const uint32_t next = prev_[m & WindowMask];
            if (next >= m) break;   // a link overwritten by a newer position
            m = next;
        }
        return best;
    }

private:
    const ChainEffort& e_;
    std::unique_ptr<uint32_t[]> head_;
    std::unique_ptr<uint32_t[]> prev_;
};

}  // namespace

ChainEffort ChainEffortOf(int level) {
    switch (level) {
        case 1: return {8, 8, 64};
        case 2: return {16, 16, 128};
        case 3: return {32, 32, 256};
        case 4: return {64, 64, 256};
        default: return {128, 128, 256};
    }
}

void CompressWithChains(CodingFrame& f, const ChainEffort& e) {
    LH5BlockState s(f, BlockBufSize);
    InputWindow w(f, Chunk);
    ChainFinder finder(e);
    std::fill(s.CharFreq.get(), s.CharFreq.get() + NC, uint16_t{0});
    std::fill(s.PosFreq, s.PosFreq + NP, uint16_t{0});
    s.BlockBuf[0] = 0;
    s.BlockPos = 0;
    s.FlagMask = 0;
    s.FlagPos = 0;

    uint32_t pos = InputWindow::Origin;
    if (w.End() == pos) return;   // empty input: nothing at all is written

    // The match of the position before pos, not yet coded: it is coded
    // only if pos offers no longer one (one step of lazy evaluation).
    Found pending;
    bool havePending = false;
    auto insertUpTo = [&](uint32_t from, uint32_t to) {   // enters [from, to)
        for (uint32_t q = from; q < to; ++q)
            if (w.End() - q >= 3) finder.Insert(q, w.At(q));
    };
    for (;;) {
        // The look-ahead of this position, of the lazy step after it and of
        // the hashes of the positions a match covers.
        w.Require(pos, MAXMATCH + 4);
        const uint32_t avail = w.End() - pos;
        if (avail == 0) break;
        const uint8_t* p = w.At(pos);
        Found cur;
        if (avail >= 3) {
            const unsigned limit = std::min<uint32_t>(avail, MAXMATCH);
            unsigned chain = e.MaxChain;
            if (havePending && pending.Len >= e.GoodLength) chain = std::max(1u, chain / 4);
            cur = finder.Search(pos, p, limit, chain, havePending ? pending.Len : 0);
            finder.Insert(pos, p);
        }
        if (havePending && pending.Len >= THRESHOLD && cur.Len <= pending.Len) {
            // The match of pos - 1 stands: its bytes from pos + 1 on enter
            // the finder, and coding goes on behind it.
            OutputCode(s, pending.Len + 253, pending.Dist - 1);
            const uint32_t next = pos - 1 + pending.Len;
            insertUpTo(pos + 1, next);
            pos = next;
            havePending = false;
            continue;
        }
        if (havePending) OutputCode(s, p[-1], 0);
        if (cur.Len >= e.NiceLength) {
            // Long enough not to look one byte further.
            OutputCode(s, cur.Len + 253, cur.Dist - 1);
            insertUpTo(pos + 1, pos + cur.Len);
            pos += cur.Len;
            havePending = false;
            continue;
        }
        pending = cur;
        havePending = true;
        ++pos;
    }
    if (havePending) {
        // Only a literal can be pending at the end: a match of pos - 1 would
        // have been coded at pos, and pos is the end.
        OutputCode(s, w.At(pos)[-1], 0);
    }
    SendBlock(s);
    PutBits(s, 7, 0);   // completes a partly filled last byte with zeros
}

}  // namespace lh5

}  // namespace stowix
