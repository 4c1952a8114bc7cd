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

inline unsigned TreeOf(const uint8_t* ring, unsigned p) {
    const unsigned x = ring[p + 1] ^ ring[p + 2];
    return TreeRoot0 + ring[p] + 256 * ((x ^ (x >> 4)) & 0x0F);
}

}  // namespace

void InitMatchTrees(LZHState& st) {
    for (unsigned i = TreeRoot0; i < TreeRoot0 + RingSize; ++i) st.Right[i] = NilPos;
    for (unsigned i = 0; i < RingSize; ++i) st.Up[i] = NilPos;
}

void InsertPosition(LZHState& st, unsigned r) {
    const uint8_t* const ring = st.Ring.get();
    uint16_t* const right = st.Right.get();
    uint16_t* const left = st.Left.get();
    uint16_t* const up = st.Up.get();
    uint8_t* const shared = st.SharedLen.get();
    const uint8_t* const key = ring + r;

    right[r] = left[r] = NilPos;
    unsigned p = TreeOf(ring, r);
    unsigned best = 0;
    unsigned bestPos = st.MatchPos;
    unsigned i = 1;          // bytes r shares with the previous node on the path
    bool goRight = true;
    for (;;) {
        uint16_t* const link = goRight ? &right[p] : &left[p];
        if (*link == NilPos) {
            *link = static_cast<uint16_t>(r);
            shared[r] = static_cast<uint8_t>(i);
            up[r] = static_cast<uint16_t>(p);
            st.MatchLen = static_cast<uint16_t>(best);
            st.MatchPos = static_cast<uint16_t>(bestPos);
            return;
        }
        p = *link;
        const unsigned j = shared[p];
        // r and p both agree with the previous node on min(i, j) bytes.
        // If they agree on different counts, r and p differ exactly at the
        // smaller one, and only i > j needs a byte compare to pick a side.
        if (i > j) {
            i = j;
            goRight = key[i] >= ring[p + i];
        } else if (i == j) {
            i = CommonLength(key, ring + p, i);
            if (i < MaxMatch) goRight = key[i] >= ring[p + i];
        }
        if (i > Threshold) {
            const unsigned offset = ((r - p) & RingMask) - 1;
            if (i > best) {
                bestPos = offset;
                best = i;
                if (i >= MaxMatch) break;
            } else if (i == best && offset < bestPos) {
                bestPos = offset;
            }
        }
    }

    // r equals p in all 60 bytes: r takes p's place and p leaves for good.
    shared[r] = shared[p];
    up[r] = up[p];
    left[r] = left[p];
    right[r] = right[p];
    up[left[p]] = static_cast<uint16_t>(r);
    up[right[p]] = static_cast<uint16_t>(r);
    if (right[up[p]] == p)
        right[up[p]] = static_cast<uint16_t>(r);
    else
        left[up[p]] = static_cast<uint16_t>(r);
    up[p] = NilPos;
    st.MatchLen = static_cast<uint16_t>(best);
    st.MatchPos = static_cast<uint16_t>(bestPos);
}

void MeasureSharedLen(LZHState& st, unsigned n, unsigned p, unsigned q) {
    if (p >= NilPos) {
        st.SharedLen[q] = 1;
        return;
    }
    const uint8_t* const ring = st.Ring.get();
    st.SharedLen[q] = static_cast<uint8_t>(CommonLength(ring + p, ring + q, n));
}

void RelinkSharedLen(LZHState& st, unsigned p, unsigned q, unsigned r) {
    // q shares a bytes with p and r shares b with q: if they differ, r shares
    // min(a, b) with p; if they are equal, r and p agree beyond a too and the
    // count must be measured from there.
    const int d = st.SharedLen[q] - st.SharedLen[r];
    if (d == 0)
        MeasureSharedLen(st, st.SharedLen[q], p, r);
    else if (d < 0)
        st.SharedLen[r] = st.SharedLen[q];
}

void DeletePosition(LZHState& st, unsigned p) {
    uint16_t* const right = st.Right.get();
    uint16_t* const left = st.Left.get();
    uint16_t* const up = st.Up.get();
    if (up[p] == NilPos) return;

    unsigned q;
    if (right[p] == NilPos) {
        q = left[p];
        if (q != NilPos) RelinkSharedLen(st, up[p], p, q);
    } else if (left[p] == NilPos) {
        q = right[p];
        RelinkSharedLen(st, up[p], p, q);
    } else {
        // Two children: p's in-order predecessor q (the rightmost node of
        // its left subtree) takes p's place.
        q = left[p];
        if (right[q] != NilPos) {
            do q = right[q]; while (right[q] != NilPos);
            if (left[q] != NilPos) RelinkSharedLen(st, up[q], q, left[q]);
            MeasureSharedLen(st, 1, q, left[p]);
            right[up[q]] = left[q];
            up[left[q]] = up[q];
            left[q] = left[p];
            up[left[p]] = static_cast<uint16_t>(q);
        }
        MeasureSharedLen(st, 1, up[p], q);
        MeasureSharedLen(st, 1, q, right[p]);
        right[q] = right[p];
        up[right[p]] = static_cast<uint16_t>(q);
    }
    up[q] = up[p];
    if (right[up[p]] == p)
        right[up[p]] = static_cast<uint16_t>(q);
    else
        left[up[p]] = static_cast<uint16_t>(q);
    up[p] = NilPos;
}

}  // namespace lzh
