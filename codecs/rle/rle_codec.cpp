// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "codecs/rle/rle_codec.h"

#include "codecs/frame/coding_frame.h"

namespace stowix {

namespace {
// The working state of one run. last is the byte of the preceding one-byte
// code in both directions; the other three belong to the compressor.
struct RleState {
    bool first = true;
    bool inRun = false;
    uint8_t last = 0;
    uint16_t count = 0;
};

// The code for a run of count - 1 more copies of value.
void PutRun(CodingFrame& f, uint16_t Count, uint8_t Value) {
    if (Count > 2 || Count == 0) {
        f.EmitByte(RleEscape);
        f.EmitByte(static_cast<uint8_t>(Count));
    } else {
        for (uint16_t i = 1; i < Count; ++i) f.EmitByte(Value);
    }
}

}  // namespace

void RleCompress(CodingFrame& f) {
    RleState s;
    for (;;) {
        uint8_t a = f.FetchByte();
        if (f.InputExhausted) {
            if (s.inRun) PutRun(f, s.count, s.last);
            return;
        }
        if (s.inRun) {
            if (a == s.last && s.count < 255) {
                ++s.count;
            } else {
                PutRun(f, s.count, s.last);
                s.last = a;
                if (a == RleEscape)
                    PutRun(f, 0, RleEscape);
                else
                    f.EmitByte(a);
                s.inRun = false;
            }
        } else {
            if (a == RleEscape) {
                PutRun(f, 0, RleEscape);
            } else if (a == s.last && !s.first) {
                s.count = 2;
                s.inRun = true;
            } else {
                f.EmitByte(a);
            }
            s.last = a;
        }
        s.first = false;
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
                for (int i = 1; i < n; ++i) f.EmitByte(s.last);
            }
        }
        s.last = a;
    }
}

}  // namespace stowix
