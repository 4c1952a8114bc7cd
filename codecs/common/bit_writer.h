// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The bit writer of both LZ methods: bits go out most significant first,
// and a byte leaves through the sink's EmitByte as soon as its eighth bit is
// in, so the order and timing of the emitted bytes follow the writes
// exactly (which the frame's output allowance relies on).
//
// Invariant between writes: Used (0..7) bits not yet emitted stand at the
// bottom of Acc, the first written highest; bits above them are left over
// and never emitted again. A write adds at most 32 bits, so at most 39
// bits are looked at and the 64-bit accumulator never loses one.

#include <cassert>
#include <cstdint>

namespace stowix {

namespace codec {

struct BitWriter {
    uint64_t Acc = 0;
    unsigned Used = 0;

    // The low n (0..32) bits of v, first the most significant; v has no
    // bits above them.
    template <typename Sink>
    void Put(Sink& out, unsigned n, uint32_t v) {
        assert(n <= 32 && Used < 8);
        assert(n == 32 || (uint64_t{v} >> n) == 0);
        Acc = (Acc << n) | v;
        Used += n;
        while (Used >= 8) {
            Used -= 8;
            out.EmitByte(static_cast<uint8_t>(Acc >> Used));
        }
    }

    // The pending bits, filled up with zero bits to a byte.
    template <typename Sink>
    void Flush(Sink& out) {
        if (Used > 0) out.EmitByte(static_cast<uint8_t>(Acc << (8 - Used)));
        Acc = 0;
        Used = 0;
    }
};

}  // namespace codec

}  // namespace stowix
