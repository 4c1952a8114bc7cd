// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// dest.CopyFrom(source, size) that also sums the bytes it copies (the
// archive's checksum of a stored entry). Raises EReadError when the source
// runs short and EWriteError when the destination takes nothing, as
// ReadBuffer and WriteBuffer do.

#include <cstdint>

#include "platform/rtl/streams.h"

namespace stowix {

int32_t CopySummed(TStream& dest, TStream& source, int32_t size);

}  // namespace stowix
