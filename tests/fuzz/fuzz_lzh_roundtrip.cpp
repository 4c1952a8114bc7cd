// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The LZH compressor on arbitrary input: its stream must expand back to
// exactly that input, and the byte sums on both sides must agree.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stowix::fuzz::CheckRoundTrip(data, size, stowix::MethodLZH, 0);
    return 0;
}
