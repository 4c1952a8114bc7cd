// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "codecs/rle/rle_codec.h"

#include "codecs/frame/coding_frame.h"

namespace stowix {

// Count includes the copy already written: 5 gives 0x94 0x05, 2 gives one plain byte, and 0 gives
// the pair for a literal 0x94.
void PutRun(CodingFrame& f, uint16_t Count, uint8_t Value) {
    if (Count > 2 || Count == 0) {
        f.EmitByte(RleEscape);
        f.EmitByte(static_cast<uint8_t>(Count));
    } else {
        for (uint16_t i = 1; i < Count; ++i) f.EmitByte(Value);
    }
}

void RleCompress(CodingFrame& f) {
    RleState s;
    for (;;) {
        uint8_t a = f.FetchByte();
        if (f.InputExhausted) {
            // A run is held back until it ends, so a pending one must be flushed here.
            if (s.RleInRun) PutRun(f, s.RleCount, s.RleLast);
            return;
        }
        if (s.RleInRun) {
            // The count must fit one byte: 300 equal bytes v become v 0x94 0xFF v 0x94 0x2D.
            if (a == s.RleLast && s.RleCount < 255) {
                ++s.RleCount;
            } else {
                PutRun(f, s.RleCount, s.RleLast);
                s.RleLast = a;
                if (a == RleEscape)
                    PutRun(f, 0, RleEscape);
                else
                    f.EmitByte(a);
                s.RleInRun = false;
            }
        } else {
            // Tested before the run check, so 0x94 never starts a run.
            if (a == RleEscape) {
                PutRun(f, 0, RleEscape);
            } else if (a == s.RleLast && !s.RleFirst) {
                s.RleCount = 2;
                s.RleInRun = true;
            } else {
                f.EmitByte(a);
            }
            s.RleLast = a;
        }
        // Until now, an opening zero byte would have matched RleLast's initial 0.
        s.RleFirst = false;
    }
}

void RleExpand(CodingFrame& f) {
    RleState s;
    for (;;) {
        uint8_t a = f.FetchByte();
        if (f.InputExhausted) return;
        if (a != RleEscape) {
            f.EmitByte(a);
        } else {
            uint8_t n = f.FetchByte();  // 0 at the end of the input
            if (n == 0) {
                f.EmitByte(RleEscape);
            } else {
                // The literal already supplied the first copy, so n = 5 adds four.
                for (int i = 1; i < n; ++i) f.EmitByte(s.RleLast);
            }
        }
        s.RleLast = a;
    }
}

}  // namespace stowix
