// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A picture as a Windows icon file (.ico): one image, 4 bits a pixel in the
// sixteen colours of the standard palette, fully opaque. Each pixel takes the
// nearest of the sixteen. The Windows build compiles the program's icon into
// its resources from this.

#include <cstdint>
#include <vector>

#include "platform/vcl/graphics.h"

namespace stowix {

// Width and height 1 to 256; anything else throws Exception.
std::vector<uint8_t> EncodeIcon16(const TBitmap& picture);

// The standard sixteen colours, in palette order.
TRGB StandardColor(int index);

}  // namespace stowix
