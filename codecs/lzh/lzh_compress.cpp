// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The LZH compressor: writes the stream that lzh_expand.cpp reads.
//
// The window is the ring of 4096 bytes, its first 4036 spaces, as the
// expander sees it; the current position r runs 60 bytes behind the oldest
// position s, and the 60 bytes from r on are the look-ahead. Invariant at
// the top of the main loop: r = s - 60 (mod 4096), len (1..60) bytes of
// look-ahead are real input, every position behind r that still holds a
// window byte is in its match tree, and MatchLen / MatchPos describe the
// best match for r. Each step codes one literal or one match and slides the
// window by as many bytes, deleting each position just before its byte is
// overwritten and inserting each new current position. Matches therefore
// lie at most 4036 bytes back (offsets 0..4035).

#include <cstring>

#include "codecs/frame/coding_frame.h"
#include "codecs/lzh/lzh.h"
#include "codecs/lzh/lzh_bit_output.h"
#include "codecs/lzh/lzh_match_finder.h"
#include "codecs/lzh/lzh_model.h"
#include "codecs/lzh/lzh_state.h"

namespace stowix {

void LZHCompress(CodingFrame& f) {
    using namespace lzh;
    auto state = AllocateCompressState();
    LZHCompressState& st = *state;
    InitModel(st);
    InitMatchTrees(st);
    uint8_t* const ring = st.Ring.get();
    std::memset(ring, ' ', FirstPosition);

    unsigned s = 0;
    unsigned r = FirstPosition;
    unsigned len = 0;
    while (len < MaxMatch) {
        const uint8_t c = f.FetchByte();
        if (f.InputExhausted) break;
        ring[r + len] = c;
        ++len;
    }
    if (len == 0) return;

    // The strings that begin in the spaces in front of the input.
    for (unsigned i = 1; i <= MaxMatch; ++i) InsertPosition(st, r - i);
    InsertPosition(st, r);

    BitOutput out;
    do {
        if (st.MatchLen > len) st.MatchLen = static_cast<uint16_t>(len);
        if (st.MatchLen <= Threshold) {
            st.MatchLen = 1;
            out.WriteSymbol(f, st, ring[r]);
        } else {
            out.WriteSymbol(f, st, st.MatchLen + 253u);
            out.WritePosition(f, st.MatchPos);
        }
        const unsigned last = st.MatchLen;
        unsigned i = 0;
        for (; i < last; ++i) {
            const uint8_t c = f.FetchByte();
            if (f.InputExhausted) break;
            DeletePosition(st, s);
            ring[s] = c;
            if (s < MaxMatch - 1) ring[s + RingSize] = c;
            s = (s + 1) & RingMask;
            r = (r + 1) & RingMask;
            InsertPosition(st, r);
        }
        // The input has ended: slide on without new bytes.
        for (; i < last; ++i) {
            DeletePosition(st, s);
            s = (s + 1) & RingMask;
            r = (r + 1) & RingMask;
            if (--len > 0) InsertPosition(st, r);
        }
    } while (len > 0);
    out.FlushBits(f);
}

}  // namespace stowix
