// The compressor's match trees (see lzh_match_finder.h for their
// invariants). Strings are compared in 64-bit words straight out of the
// ring, which the mirrored bytes behind position 4095 make contiguous.

#include "codecs/lzh/lzh_match_finder.h"

#include <bit>
#include <cstring>

namespace lzh {
namespace {

// The first index k in i..59 where the strings at a and b differ, or 60.
// Loads eight bytes at a time: with a, b <= Ring + 4095 and k <= 59 the
// last load ends at Ring + 4161, inside the ring's slack.
inline unsigned CommonLength(const uint8_t* a, const uint8_t* b, unsigned i) {
    while (i < MaxMatch) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (const uint64_t d = x ^ y) {
            if constexpr (std::endian::native == std::endian::little)
                i += static_cast<unsigned>(std::countr_zero(d)) >> 3;
            else
                i += static_cast<unsigned>(std::countl_zero(d)) >> 3;
            return i < MaxMatch ? i : MaxMatch;
        }
        i += 8;
    }
    return MaxMatch;
}

// Like CommonLength for a search step, which starts below 60: also tells
// whether the string at a sorts at or after the one at b (meaningful when
// the result is below 60). The side comes from the words already loaded, so
// the step does not wait for two more byte loads.
inline unsigned CompareForSearch(const uint8_t* a, const uint8_t* b, unsigned i, bool& after) {
    if constexpr (std::endian::native == std::endian::little) {
        for (;;) {
            uint64_t x;
            uint64_t y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (const uint64_t d = x ^ y) {
                const unsigned shift = static_cast<unsigned>(std::countr_zero(d)) & ~7u;
                after = ((x >> shift) & 0xFF) >= ((y >> shift) & 0xFF);
                i += shift >> 3;
                return i < MaxMatch ? i : MaxMatch;
            }
            i += 8;
            if (i >= MaxMatch) return MaxMatch;
        }
    } else {
        i = CommonLength(a, b, i);
        after = i < MaxMatch && a[i] >= b[i];
        return i;
    }
}

// Tree of the string at p: its first byte and a 4-bit mix of the next two.
inline unsigned TreeOf(const uint8_t* ring, unsigned p) {
    const unsigned x = ring[p + 1] ^ ring[p + 2];
    return ring[p] + 256 * ((x ^ (x >> 4)) & 0x0F);
}

// The link that holds child in its parent: a root, or the parent's Right
// or Left. A root's child always hangs on Right.
inline uint16_t& LinkTo(LZHState& st, unsigned parent, unsigned child) {
    if (parent >= TreeRoot0) return st.Root[parent - TreeRoot0];
    TreeNode& n = st.Node[parent];
    return n.Child[RightChild] == child ? n.Child[RightChild] : n.Child[LeftChild];
}

// MatchLen / MatchPos from the packed best match; a match of 2 bytes or
// less is no match, and then MatchPos keeps its value.
inline void SetMatch(LZHState& st, unsigned best) {
    const unsigned len = best >> 12;
    if (len > Threshold) {
        st.MatchLen = static_cast<uint16_t>(len);
        st.MatchPos = static_cast<uint16_t>(RingMask - (best & RingMask));
    } else {
        st.MatchLen = 0;
    }
}

}  // namespace

void InitMatchTrees(LZHState& st) {
    for (unsigned h = 0; h < RingSize; ++h) st.Root[h] = NilPos;
    for (unsigned p = 0; p < RingSize; ++p) st.Node[p].Up = NilPos;
}

void InsertPosition(LZHState& st, unsigned r) {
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
    unsigned i = 1;  // bytes r shares with the previous node on the path
    for (;;) {
        const TreeNode np = node[p];  // one load: links and shared count
        // r shares exactly i bytes with the previous node on the path and p
        // shares exactly SharedLen = j with it, so r and p agree on min(i, j)
        // bytes and the compare may start there. When i != j they differ
        // right at min(i, j) (the first load confirms it), and when i < j
        // the side found is the side taken at the previous node; so one
        // compare from min(i, j) serves all three cases, without the
        // hard-to-predict branch between them.
        const unsigned j = np.SharedLen;
        bool after;
        i = CompareForSearch(key, ring + p, i < j ? i : j, after);
        // Offset o = ((r - p) AND 0xFFF) - 1 is stored as 4095 - o, which is
        // (p - r) AND 0xFFF (1..4095, since p != r).
        const unsigned candidate = (i << 12) | ((p - r) & RingMask);
        best = candidate > best ? candidate : best;
        if (i >= MaxMatch) break;
        const unsigned side = after ? RightChild : LeftChild;
        const unsigned next = np.Child[side];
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

void MeasureSharedLen(LZHState& st, unsigned n, unsigned p, unsigned q) {
    if (p >= NilPos) {
        st.Node[q].SharedLen = 1;
        return;
    }
    const uint8_t* const ring = st.Ring.get();
    st.Node[q].SharedLen = static_cast<uint8_t>(CommonLength(ring + p, ring + q, n));
}

void RelinkSharedLen(LZHState& st, unsigned p, unsigned q, unsigned r) {
    // q shares a bytes with p and r shares b with q: if they differ, r shares
    // min(a, b) with p; if they are equal, r and p agree beyond a too and the
    // count must be measured from there.
    const int d = st.Node[q].SharedLen - st.Node[r].SharedLen;
    if (d == 0)
        MeasureSharedLen(st, st.Node[q].SharedLen, p, r);
    else if (d < 0)
        st.Node[r].SharedLen = st.Node[q].SharedLen;
}

void DeletePosition(LZHState& st, unsigned p) {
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
