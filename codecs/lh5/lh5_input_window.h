// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The input window of the hash-chain and optimal levels: the source bytes
// held in one buffer, addressed by absolute position.
//
// Absolute positions start at Origin = 8193, so that position 0, which the
// match finders' empty links hold, lies more than a window away from every
// position and is never taken for a match. The frame's sizes are 32-bit
// signed, so a position stays below 2^31 + Origin and never wraps.
//
// The buffer holds the positions [Base, End): at least the 8192 before the
// one being coded (the dictionary) and, until the input ends, at least the
// look-ahead a caller asks for. TextSlack bytes past the buffer are
// readable, for word-wise compares that read up to 7 bytes past a limit.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "codecs/frame/coding_errors.h"
#include "codecs/frame/coding_frame.h"
#include "codecs/lh5/lh5_state.h"

namespace stowix {

namespace lh5 {

class InputWindow {
public:
    static constexpr uint32_t Origin = DICSIZ + 1;

    // Room for the dictionary, `chunk` new bytes per refill and the longest
    // look-ahead.
    InputWindow(CodingFrame& f, uint32_t chunk) : f_(f), capacity_(DICSIZ + chunk + MAXMATCH + 1) {
        buf_.reset(new (std::nothrow) uint8_t[capacity_ + TextSlack]());
        if (!buf_) throw EOutOfMemory("Out of memory");
        Fill();
    }

    const uint8_t* At(uint32_t pos) const { return buf_.get() + (pos - base_); }
    uint32_t End() const { return end_; }
    bool Ended() const { return ended_; }

    // Makes [pos, pos + need) held, or all that is left of the input;
    // need <= chunk + MAXMATCH + 1. Positions from pos - DICSIZ on stay.
    void Require(uint32_t pos, uint32_t need) {
        if (ended_ || pos + need <= end_) return;
        const uint32_t keep = std::max(base_, pos > DICSIZ ? pos - DICSIZ : base_);
        std::memmove(buf_.get(), At(keep), end_ - keep);
        base_ = keep;
        Fill();
    }

private:
    // Reads until the buffer is full or the input ends, through the frame's
    // bulk input (the same bytes, sums and progress as FetchByte).
    void Fill() {
        uint8_t* dst = buf_.get() + (end_ - base_);
        uint32_t room = capacity_ - (end_ - base_);
        while (room > 0 && !ended_) {
            const uint8_t* c = f_.InputCursor();
            const uint8_t* l = f_.InputLimit();
            if (c < l && !f_.InputExhausted) {
                const uint32_t n = std::min<uint32_t>(room, static_cast<uint32_t>(l - c));
                std::memcpy(dst, c, n);
                f_.SetInputCursor(c + n);
                dst += n;
                room -= n;
                end_ += n;
            } else {
                const uint8_t b = f_.FetchByte();
                if (f_.InputExhausted) {
                    ended_ = true;
                } else {
                    *dst++ = b;
                    --room;
                    ++end_;
                }
            }
        }
    }

    CodingFrame& f_;
    uint32_t capacity_;
    std::unique_ptr<uint8_t[]> buf_;
    uint32_t base_ = Origin;
    uint32_t end_ = Origin;
    bool ended_ = false;
};

// The 3-byte hash of the match finders: bits of the first three bytes at p
// (four are read; p + 3 must be readable).
template <unsigned Bits>
inline uint32_t Hash3(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v >>= 8; else v &= 0xFFFFFF;
    return (v * 0x9E3779B1u) >> (32 - Bits);
}

}  // namespace lh5

}  // namespace stowix
