// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The method-4 expander on arbitrary bytes: the first two bytes give the
// expanded size (up to 256 KiB), the rest is the coded stream. Bad tables
// must end in ELZHBadDecodeTable, never outside an array.

#include <cstddef>
#include <cstdint>

#include "archive/stowix.h"
#include "platform/rtl/streams.h"

using namespace stowix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const auto destSize = static_cast<int32_t>((data[0] | (data[1] << 8)) * 4);
    TMemoryStream source(data + 2, size - 2);
    TNullStream dest;
    TStowix c;
    int32_t sum = 0;
    try {
        c.RunCodec(dest, source, static_cast<int32_t>(size - 2), destSize, MethodLH5, sum, cpExpand, false);
    } catch (const Exception&) {
    }
    return 0;
}
