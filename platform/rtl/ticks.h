// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
#include <cstdint>

namespace stowix {

// Milliseconds since an arbitrary start, wrapping modulo 2^32 as the
// system's tick count does.
uint32_t GetTickCount();

}  // namespace stowix
