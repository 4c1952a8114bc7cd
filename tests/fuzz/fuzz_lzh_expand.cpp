// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The LZH expander on arbitrary bytes: the first two bytes give the
// expanded size (at most 16383), the rest is the coded stream. Every input
// that holds enough bits expands to at least that many bytes, and at most 59
// more; one that does not ends with ECutShort.

#include <cstddef>
#include <cstdint>

#include "codecs/frame/coding_frame.h"
#include "codecs/lzh/lzh.h"
#include "platform/rtl/streams.h"

using namespace stowix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t destSize = (data[0] | (data[1] << 8)) & 0x3FFF;
    TMemoryStream source(data + 2, size - 2);
    TMemoryStream dest;
    CodingFrame::Settings s;
    s.Mode = cpExpand;
    s.SourceSize = static_cast<int32_t>(size - 2);
    CodingFrame f(source, dest, s);
    try {
        LZHExpand(f, destSize);
    } catch (const ECutShort&) {
        return 0;   // the stream ran dry before its size
    }
    f.FlushOutput();
    const auto n = static_cast<int32_t>(dest.Bytes().size());
    if (n < destSize || n >= destSize + 60) __builtin_trap();
    return 0;
}
