#pragma once
// Method 4: LZ coding over an 8 KiB window with static Huffman codes, the
// -lh5- bit stream.

#include <cstdint>

namespace stowix {

class CodingFrame;

void LH5Expand(CodingFrame& f, int32_t DestSize);
void LH5Compress(CodingFrame& f);

}  // namespace stowix
