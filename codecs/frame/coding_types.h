// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The direction of a coding run and the progress event the frame calls
// once per block read.

#include <cstdint>
#include <functional>

namespace stowix {

enum TCProcessMode : uint8_t { cpCompress = 0, cpExpand = 1 };

// Called with the percentage of the source read so far; a handler that
// sets it to -1 cancels the run (the input then ends early).
using TShowProgressEvent = std::function<void(int32_t& PercentageDone)>;

}  // namespace stowix
