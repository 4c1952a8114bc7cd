// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Method 4 both ways: whatever the input, the compressed stream expands to
// exactly the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive/stowix.h"
#include "platform/rtl/streams.h"

using namespace stowix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto n = static_cast<int32_t>(size);
    TMemoryStream plain(data, size);
    TMemoryStream coded;
    TStowix c;
    c.NoOutputLimit = true;
    int32_t sumIn = 0;
    c.RunCodec(coded, plain, n, 0, MethodLH5, sumIn, cpCompress, false);

    std::vector<uint8_t> stream = coded.Bytes();
    TMemoryStream source(std::move(stream));
    TMemoryStream back;
    TStowix d;
    int32_t sumOut = 0;
    d.RunCodec(back, source, static_cast<int32_t>(coded.Bytes().size()), n, MethodLH5, sumOut, cpExpand, false);
    if (back.Bytes().size() != size || sumIn != sumOut) std::abort();
    for (size_t i = 0; i < size; ++i)
        if (back.Bytes()[i] != data[i]) std::abort();
    return 0;
}
