// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The compressor's match trees (see lzh_match_finder.h for their
// invariants). Strings are compared in 64-bit words straight out of the
// ring, which the mirrored bytes behind position 4095 make contiguous.

#include "codecs/lzh/lzh_match_finder.h"

#include "codecs/common/match_length.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace stowix {

namespace lzh {
namespace {

// The first index k in i..59 where the strings at a and b differ, or 60.
// With a, b <= Ring + 4095 and k <= 59 the last word read ends at
// Ring + 4161, inside the ring's slack.
inline unsigned CommonLength(const uint8_t* a, const uint8_t* b, unsigned i) {
    return codec::MatchLength(a, b, i, MaxMatch);
}

// For two words loaded from the same index of two strings (d = x XOR y):
// the index in the word of the first byte where they differ (7 when d is 0,
// which the caller then ignores), and whether the string of x sorts after
// the one of y there.
inline unsigned LowestDifferingByte(uint64_t d) {
    // The bit set is in the word's last byte in memory, on either order.
    constexpr uint64_t lastByte = std::endian::native == std::endian::little ? uint64_t{1} << 63 : 1u;
    return codec::FirstDifferingByte(d | lastByte);
}

inline uint64_t ByteSwap(uint64_t v) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_bswap64(v);
#else
    v = ((v & 0x00FF00FF00FF00FFull) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFull);
    v = ((v & 0x0000FFFF0000FFFFull) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFull);
    return (v << 32) | (v >> 32);
#endif
}

inline bool WordsAfter(uint64_t x, uint64_t y) {
    if constexpr (std::endian::native == std::endian::little)
        return ByteSwap(x) > ByteSwap(y);
    else
        return x > y;
}

// A node as one word, one load: Left in bits 0..15, Right in 16..31, Up in
// 32..47, SharedLen in 48..55.
inline uint64_t NodeWord(const TreeNode& n) {
    static_assert(sizeof(TreeNode) == 8 && LeftChild == 0 && RightChild == 1);
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t w;
        std::memcpy(&w, &n, 8);
        return w;
    } else {
        return n.Child[LeftChild] | (uint64_t{n.Child[RightChild]} << 16) | (uint64_t{n.Up} << 32) |
               (uint64_t{n.SharedLen} << 48);
    }
}

// Tree of the string at p: its first byte and a 4-bit mix of the next two.
inline unsigned TreeOf(const uint8_t* ring, unsigned p) {
    const unsigned x = ring[p + 1] ^ ring[p + 2];
    return ring[p] + 256 * ((x ^ (x >> 4)) & 0x0F);
}

// The link that holds child in its parent: a root, or the parent's Right
// or Left. A root's child always hangs on Right.
inline uint16_t& LinkTo(LZHCompressState& st, unsigned parent, unsigned child) {
    if (parent >= TreeRoot0) return st.Root[parent - TreeRoot0];
    TreeNode& n = st.Node[parent];
    return n.Child[RightChild] == child ? n.Child[RightChild] : n.Child[LeftChild];
}

// MatchLen / MatchPos from the packed best match; a match of 2 bytes or
// less is no match, and then MatchPos keeps its value.
inline void SetMatch(LZHCompressState& st, unsigned best) {
    const unsigned len = best >> 12;
    if (len > Threshold) {
        st.MatchLen = static_cast<uint16_t>(len);
        st.MatchPos = static_cast<uint16_t>(RingMask - (best & RingMask));
    } else {
        st.MatchLen = 0;
    }
}

}  // namespace

void InitMatchTrees(LZHCompressState& st) {
    for (unsigned h = 0; h < RingSize; ++h) st.Root[h] = NilPos;
    for (unsigned p = 0; p < RingSize; ++p) st.Node[p].Up = NilPos;
}

void InsertPosition(LZHCompressState& st, unsigned r) {
    const uint8_t* const ring = st.Ring.get();
    TreeNode* const node = st.Node.get();
    const uint8_t* const key = ring + r;
    TreeNode& nr = node[r];
    nr.Child[LeftChild] = nr.Child[RightChild] = NilPos;

    const unsigned h = TreeOf(ring, r);
    unsigned p = st.Root[h];
    if (p == NilPos) {
        st.Root[h] = static_cast<uint16_t>(r);
        nr.SharedLen = 1;
        nr.Up = static_cast<uint16_t>(TreeRoot0 + h);
        st.MatchLen = 0;
        return;
    }

    // The best match so far as one number, length above offset: the
    // longest match wins and, among equally long ones, the nearest (the
    // offset is stored inverted), so one unsigned max keeps it.
    unsigned best = 0;
    // i: the bytes r shares with the previous node on the path (exactly);
    // side: the side of the previous node that p hangs on. A root's child
    // hangs on Right, and every string of a tree shares its first byte.
    unsigned i = 1;
    unsigned side = RightChild;
    for (;;) {
        // p shares exactly j = SharedLen bytes with the previous node, so r
        // and p agree on min(i, j) bytes, and:
        //   i < j: they differ at i as r differs from the previous node, so r
        //          goes to the same side again and i stays;
        //   i > j: they differ at j as p differs from the previous node: p
        //          hangs on the side r went, so r goes to the other side;
        //   i = j: the bytes from i on decide.
        // The words for the last case are loaded at once from i, which is
        // known before the node: the step waits for one load, not two in a
        // row. Loads end at most at Ring + 4095 + 59 + 8, inside the slack.
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, key + i, 8);
        std::memcpy(&y, ring + p + i, 8);
        const uint64_t rec = NodeWord(node[p]);
        unsigned j = static_cast<unsigned>(rec >> 48) & 0xFF;
        uint64_t d = x ^ y;
        if (i == j && d == 0) [[unlikely]] {
            // r and p agree on eight more bytes: read on, word by word.
            unsigned k = i;
            do {
                k += 8;
                if (k >= MaxMatch) break;
                std::memcpy(&x, key + k, 8);
                std::memcpy(&y, ring + p + k, 8);
                d = x ^ y;
            } while (d == 0);
            if (d == 0) {  // all 60 bytes agree
                best = std::max(best, (MaxMatch << 12) | ((p - r) & RingMask));
                break;
            }
            i = j = k;  // the case i = j from k on, with d the word at k
        }
        // Everything is computed and the case is picked without a branch:
        // the three cases alternate without a pattern, so a branch on them
        // would often be mispredicted. The children are taken out of the
        // word before the string compare ends, so that the compare's result
        // is two selects away from the next node's address. When i != j, d
        // may be 0 and k garbage; neither is used then.
        const unsigned k = i + LowestDifferingByte(d);
        const unsigned eqLen = k < MaxMatch ? k : MaxMatch;
        const unsigned eqSide = static_cast<unsigned>(WordsAfter(x, y));
        const unsigned lt = static_cast<unsigned>(i < j);
        const unsigned otherLen = i < j ? i : j;
        const unsigned otherSide = side ^ lt ^ 1u;
        const unsigned same = 0u - static_cast<unsigned>(i == j);
        i = (eqLen & same) | (otherLen & ~same);
        side = (eqSide & same) | (otherSide & ~same);
        const unsigned next = static_cast<unsigned>(rec >> (16 * side)) & 0xFFFF;
        // Offset o = ((r - p) AND 0xFFF) - 1 is stored as 4095 - o, which is
        // (p - r) AND 0xFFF (1..4095, since p != r).
        const unsigned candidate = (i << 12) | ((p - r) & RingMask);
        best = candidate > best ? candidate : best;
        if (i >= MaxMatch) break;
        if (next == NilPos) {
            node[p].Child[side] = static_cast<uint16_t>(r);
            nr.SharedLen = static_cast<uint8_t>(i);
            nr.Up = static_cast<uint16_t>(p);
            SetMatch(st, best);
            return;
        }
        p = next;
    }

    // r equals p in all 60 bytes: r takes p's place and p leaves for good.
    TreeNode& np = node[p];
    nr = np;
    node[np.Child[LeftChild]].Up = static_cast<uint16_t>(r);
    node[np.Child[RightChild]].Up = static_cast<uint16_t>(r);
    LinkTo(st, np.Up, p) = static_cast<uint16_t>(r);
    np.Up = NilPos;
    SetMatch(st, best);
}

void MeasureSharedLen(LZHCompressState& st, unsigned n, unsigned p, unsigned q) {
    if (p >= NilPos) {
        st.Node[q].SharedLen = 1;
        return;
    }
    const uint8_t* const ring = st.Ring.get();
    st.Node[q].SharedLen = static_cast<uint8_t>(CommonLength(ring + p, ring + q, n));
}

void RelinkSharedLen(LZHCompressState& st, unsigned p, unsigned q, unsigned r) {
    // q shares a bytes with p and r shares b with q: if they differ, r shares
    // min(a, b) with p; if they are equal, r and p agree beyond a too and the
    // count must be measured from there.
    const int d = st.Node[q].SharedLen - st.Node[r].SharedLen;
    if (d == 0)
        MeasureSharedLen(st, st.Node[q].SharedLen, p, r);
    else if (d < 0)
        st.Node[r].SharedLen = st.Node[q].SharedLen;
}

void DeletePosition(LZHCompressState& st, unsigned p) {
    TreeNode* const node = st.Node.get();
    TreeNode& np = node[p];
    if (np.Up == NilPos) return;

    unsigned q;
    if (np.Child[RightChild] == NilPos) {
        q = np.Child[LeftChild];
        if (q != NilPos) RelinkSharedLen(st, np.Up, p, q);
    } else if (np.Child[LeftChild] == NilPos) {
        q = np.Child[RightChild];
        RelinkSharedLen(st, np.Up, p, q);
    } else {
        // Two children: p's in-order predecessor q (the rightmost node of
        // its left subtree) takes p's place.
        q = np.Child[LeftChild];
        if (node[q].Child[RightChild] != NilPos) {
            do q = node[q].Child[RightChild]; while (node[q].Child[RightChild] != NilPos);
            TreeNode& nq = node[q];
            if (nq.Child[LeftChild] != NilPos) RelinkSharedLen(st, nq.Up, q, nq.Child[LeftChild]);
            MeasureSharedLen(st, 1, q, np.Child[LeftChild]);
            // q is at least two levels below p, so its parent is a position.
            node[nq.Up].Child[RightChild] = nq.Child[LeftChild];
            node[nq.Child[LeftChild]].Up = nq.Up;
            nq.Child[LeftChild] = np.Child[LeftChild];
            node[np.Child[LeftChild]].Up = static_cast<uint16_t>(q);
        }
        MeasureSharedLen(st, 1, np.Up, q);
        MeasureSharedLen(st, 1, q, np.Child[RightChild]);
        node[q].Child[RightChild] = np.Child[RightChild];
        node[np.Child[RightChild]].Up = static_cast<uint16_t>(q);
    }
    node[q].Up = np.Up;
    LinkTo(st, np.Up, p) = static_cast<uint16_t>(q);
    np.Up = NilPos;
}

}  // namespace lzh

}  // namespace stowix
