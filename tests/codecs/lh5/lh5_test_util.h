// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Helpers of the method-4 tests: whole-buffer coding through a run on the
// frame, and a most-significant-bit-first writer for hand-made streams.

#include <cstdint>
#include <string>

#include "codecs/lh5/lh5.h"
#include "platform/rtl/streams.h"
#include "tests/codecs/frame/frame_run.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace lh5test {

using testsupport::Bytes;

// Compresses with method 4, without the frame's output allowance.
inline Bytes Compress(const Bytes& plain) {
    frametest::FrameRun run;
    run.Mode = cpCompress;
    run.NoOutputLimit = true;
    return frametest::CodeBytes(plain, run, LH5Compress);
}

// Compresses at a level (1..9), without the frame's output allowance.
inline Bytes CompressAtLevel(const Bytes& plain, int level) {
    frametest::FrameRun run;
    run.Mode = cpCompress;
    run.NoOutputLimit = true;
    return frametest::CodeBytes(plain, run, [level](CodingFrame& f) { LH5CompressLevel(f, level); });
}

inline Bytes Expand(const Bytes& coded, int32_t size) {
    return frametest::CodeBytes(coded, {}, [size](CodingFrame& f) { LH5Expand(f, size); });
}

class BitWriter {
public:
    // Appends the low n bits of v, the highest of them first.
    BitWriter& Put(unsigned n, uint32_t v) {
        for (unsigned i = n; i > 0; --i) PutBit((v >> (i - 1)) & 1);
        return *this;
    }
    // A small-code length field: 3 bits, or from 7 on a unary escape.
    BitWriter& PtLength(unsigned len) {
        if (len < 7) return Put(3, len);
        Put(3, 7);
        for (unsigned i = 7; i < len; ++i) PutBit(1);
        return Put(1, 0);
    }
    Bytes Finish() const {
        Bytes out = bytes_;
        if (used_ != 0) out.push_back(static_cast<uint8_t>(cur_ << (8 - used_)));
        return out;
    }

private:
    void PutBit(unsigned b) {
        cur_ = (cur_ << 1) | b;
        if (++used_ == 8) {
            bytes_.push_back(static_cast<uint8_t>(cur_));
            cur_ = 0;
            used_ = 0;
        }
    }
    Bytes bytes_;
    unsigned cur_ = 0;
    unsigned used_ = 0;
};

}  // namespace lh5test

}  // namespace stowix
