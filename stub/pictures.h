// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The stub's own pictures, drawn in code: the 63 x 57 picture beside the
// message, and the program's 32 x 32 icon in the sixteen standard colours.

#include "platform/vcl/graphics.h"

namespace stowix {

TBitmap SetupPicture();
TBitmap MainIcon();

}  // namespace stowix
