#include "archive/rle_codec.h"

#include "archive/coding_frame.h"

void PutRun(CodingFrame& f, uint16_t Count, uint8_t Value) {
    if (Count > 2 || Count == 0) {
        f.EmitByte(RleEscape);
        f.EmitByte(static_cast<uint8_t>(Count));
    } else {
        for (uint16_t i = 1; i < Count; ++i) f.EmitByte(Value);
    }
}

void RleCompress(CodingFrame& f) {
    for (;;) {
        uint8_t a = f.FetchByte();
        if (f.InputExhausted) {
            if (f.RleInRun) PutRun(f, f.RleCount, f.RleLast);
            return;
        }
        if (f.RleInRun) {
            if (a == f.RleLast && f.RleCount < 255) {
                ++f.RleCount;
            } else {
                PutRun(f, f.RleCount, f.RleLast);
                f.RleLast = a;
                if (a == RleEscape)
                    PutRun(f, 0, RleEscape);
                else
                    f.EmitByte(a);
                f.RleInRun = false;
            }
        } else {
            if (a == RleEscape) {
                PutRun(f, 0, RleEscape);
            } else if (a == f.RleLast && !f.RleFirst) {
                f.RleCount = 2;
                f.RleInRun = true;
            } else {
                f.EmitByte(a);
            }
            f.RleLast = a;
        }
        f.RleFirst = false;
    }
}

void RleExpand(CodingFrame& f) {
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
                for (int i = 1; i < n; ++i) f.EmitByte(f.RleLast);
            }
        }
        f.RleLast = a;
    }
}
