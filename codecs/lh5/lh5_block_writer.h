#pragma once
// Block output of the -lh5- compressor: the bit writer, the block buffer and
// the writing of one block with its three Huffman codes.

#include <cassert>
#include <cstdint>

#include "codecs/lh5/lh5_state.h"

namespace lh5 {

// Appends the top n (0..16) bits of x, whose lower 16 - n bits are zero.
// The free bits of PendingByte are its low PendingCount bits and are zero,
// so the top bits of x can be added into them; a byte leaves through
// EmitByte as soon as its last bit is filled.
inline void PutCode(LH5CompressState& s, unsigned n, unsigned x) {
    assert(n <= 16 && x <= 0xFFFF && (x & (0xFFFFu >> n)) == 0);
    assert(s.PendingCount >= 1 && s.PendingCount <= 8);
    unsigned count = s.PendingCount;
    unsigned pending = s.PendingByte;
    while (n >= count) {
        n -= count;
        pending += x >> (16 - count);
        x = (x << count) & 0xFFFF;
        s.Frame.EmitByte(static_cast<uint8_t>(pending));
        pending = 0;
        count = 8;
    }
    pending += x >> (16 - count);
    s.PendingByte = static_cast<uint8_t>(pending);
    s.PendingCount = static_cast<uint8_t>(count - n);
}

// Appends the low n (0..16) bits of x.
inline void PutBits(LH5CompressState& s, unsigned n, unsigned x) {
    assert(n <= 16);
    PutCode(s, n, (x << (16 - n)) & 0xFFFF);
}

// Appends one code to the block: a literal (c < 256, p ignored) or a match
// (c = length + 253, p = distance - 1). Sends the block first when a new
// group of eight codes would start too close to the end of BlockBuf.
void OutputCode(LH5CompressState& s, unsigned c, unsigned p);

// Writes the buffered block and resets the char and position frequencies.
void SendBlock(LH5CompressState& s);

}  // namespace lh5
