// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// RunCodec in expand mode on arbitrary coded bytes, for every method: the
// first byte chooses method and key handling, the next two the expanded
// size (kept to 64 KiB, which every code's window and tables fit many
// times over, so that an input costs little), the rest is the coded stream.

#include <cstddef>
#include <cstdint>

#include "archive/stowix.h"
#include "platform/rtl/streams.h"

using namespace stowix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static const uint8_t methods[] = {1, 2, 4};
    uint8_t method = methods[data[0] % 3];
    bool scramble = (data[0] & 0x10) != 0;
    int32_t destSize = static_cast<int32_t>(data[1] | (data[2] << 8));
    if (data[0] & 0x20) destSize = -destSize;
    TMemoryStream source(data + 3, size - 3);
    TNullStream dest;
    TStowix c;
    c.Key = scramble ? 0x5A17C3E1 : 0;
    if (data[0] & 0x40) c.OnShowProgress = [](int32_t& p) { if (p > 50) p = -1; };
    int32_t sum = 0;
    try {
        c.RunCodec(dest, source, static_cast<int32_t>(size - 3), destSize, method, sum, cpExpand, scramble);
    } catch (const Exception&) {
    }
    return 0;
}
