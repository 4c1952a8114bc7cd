// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Method 4 both ways at every compression level: the first byte picks the
// level (1 + byte mod 9), the rest is the input; the compressed stream must
// expand to exactly the input.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    stowix::fuzz::CheckRoundTrip(data + 1, size - 1, stowix::MethodLH5, 1 + data[0] % 9);
    return 0;
}
