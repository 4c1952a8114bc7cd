// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Method 2: LZ coding over a 4096-byte window with an adaptive Huffman code.

#include <cstdint>

namespace stowix {

class CodingFrame;

void LZHExpand(CodingFrame& f, int32_t DestSize);
void LZHCompress(CodingFrame& f);

}  // namespace stowix
