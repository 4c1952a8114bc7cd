// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Binary-tree match finder.
//
// Head[h] is the latest position whose first three bytes hash to h; it is
// the root of a binary search tree of the earlier positions of that hash,
// ordered by the strings that begin there (cut at the search limit). Node p
// keeps its two subtrees in Son[2 (p mod 16384)] (smaller strings) and
// Son[2 (p mod 16384) + 1] (greater ones). Inserting pos walks down from the
// root comparing strings and re-hangs every node it passes on the left or
// right edge of the new root pos, so the tree stays ordered; on the way the
// nodes met give the longest matches, each new best one with its distance.
//
// Len0 and Len1 are the lengths that pos is known to share with every node
// left in the right and left edge's subtrees, so each compare starts at the
// smaller of them. A walk stops at a node more than 8192 back (the format's
// farthest distance: everything below it is older still), at 0 (no node:
// positions start above 8192, see InputWindow), at a full-length match
// (whose subtrees pos then takes over whole) or after depth nodes. A slot
// is shared by positions 16384 apart; a node is used only while it lies
// within 8192 of pos, when its slot is still its own.

#include "codecs/lh5/lh5_match_tree.h"

#include <algorithm>
#include <new>

#include "codecs/common/match_length.h"
#include "codecs/frame/coding_errors.h"
#include "codecs/lh5/lh5_input_window.h"
#include "codecs/lh5/lh5_state.h"

namespace stowix {

namespace lh5 {
namespace {

constexpr unsigned HashBits = 16;
constexpr uint32_t TreeSlots = 2 * DICSIZ;

}  // namespace

MatchTree::MatchTree(unsigned depth, unsigned nice) : depth_(depth), nice_(nice) {
    head_.reset(new (std::nothrow) uint32_t[1u << HashBits]());
    son_.reset(new (std::nothrow) uint32_t[2 * TreeSlots]());
    if (!head_ || !son_) throw EOutOfMemory("Out of memory");
}

template <bool Collect>
unsigned MatchTree::Walk(uint32_t pos, const uint8_t* p, unsigned limit, MatchCandidate* out) {
    uint32_t& root = head_[Hash3<HashBits>(p)];
    uint32_t m = root;
    root = pos;
    uint32_t* son = son_.get();
    uint32_t* ptr1 = son + 2 * (pos & (TreeSlots - 1));   // where the next smaller node hangs
    uint32_t* ptr0 = ptr1 + 1;                            // where the next greater node hangs
    unsigned len0 = 0;
    unsigned len1 = 0;
    unsigned best = 2;
    unsigned n = 0;
    for (unsigned depth = depth_;; --depth) {
        const uint32_t delta = pos - m;
        if (delta > DICSIZ || depth == 0) {
            *ptr0 = 0;
            *ptr1 = 0;
            break;
        }
        uint32_t* pair = son + 2 * (m & (TreeSlots - 1));
        const uint8_t* q = p - delta;
        // len < limit: len0 and len1 are lengths below the limit.
        unsigned len = std::min(len0, len1);
        if (q[len] == p[len]) {
            len = codec::MatchLength(p, q, len + 1, limit);
            if (len > best) {
                best = len;
                if constexpr (Collect) out[n++] = {static_cast<uint16_t>(len), static_cast<uint16_t>(delta)};
                if (len == limit) {
                    // q equals pos up to the limit: pos takes its subtrees.
                    *ptr1 = pair[0];
                    *ptr0 = pair[1];
                    break;
                }
            }
        }
        if (q[len] < p[len]) {
            *ptr1 = m;
            ptr1 = pair + 1;
            m = *ptr1;
            len1 = len;
        } else {
            *ptr0 = m;
            ptr0 = pair;
            m = *ptr0;
            len0 = len;
        }
    }
    return n;
}

unsigned MatchTree::Find(uint32_t pos, const uint8_t* p, uint32_t avail, MatchCandidate* out) {
    const unsigned cap = std::min<uint32_t>(avail, MAXMATCH);
    const unsigned limit = std::min(cap, nice_);
    // Rising lengths, at most limit - 2 of them.
    MatchCandidate all[MAXMATCH];
    unsigned n = Walk<true>(pos, p, limit, all);
    if (n > 0 && all[n - 1].Len == limit && limit < cap) {
        // Cut at the nice length by the search, not by the data.
        const uint8_t* q = p - all[n - 1].Dist;
        all[n - 1].Len = static_cast<uint16_t>(codec::MatchLength(p, q, limit, cap));
    }
    const unsigned first = n > MaxCandidates ? n - MaxCandidates : 0;
    std::copy(all + first, all + n, out);
    return n - first;
}

void MatchTree::Skip(uint32_t pos, const uint8_t* p, uint32_t avail) {
    const unsigned limit = std::min<uint32_t>({avail, MAXMATCH, nice_});
    Walk<false>(pos, p, limit, nullptr);
}

}  // namespace lh5

}  // namespace stowix
