// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Method 4 both ways: whatever the input, the compressed stream expands to
// exactly the input.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stowix::fuzz::CheckRoundTrip(data, size, stowix::MethodLH5, 0);
    return 0;
}
