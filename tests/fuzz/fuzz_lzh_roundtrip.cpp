// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The LZH compressor on arbitrary input: its stream must expand back to
// exactly that input, and the byte sums on both sides must agree.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/stowix.h"
#include "platform/rtl/streams.h"

using namespace stowix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto n = static_cast<int32_t>(size);
    TStowix c;
    c.NoOutputLimit = true;   // the stream may outgrow the input
    TMemoryStream plain(data, size);
    TMemoryStream coded;
    int32_t inSum = 0;
    c.RunCodec(coded, plain, n, 0, MethodLZH, inSum, cpCompress, false);

    TMemoryStream back;
    int32_t outSum = 0;
    coded.SetPosition(0);
    c.RunCodec(back, coded, static_cast<int32_t>(coded.Bytes().size()), n, MethodLZH, outSum, cpExpand, false);
    const auto& b = back.Bytes();
    if (b.size() != size || inSum != outSum || (size > 0 && std::memcmp(b.data(), data, size) != 0)) __builtin_trap();
    return 0;
}
