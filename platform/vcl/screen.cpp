// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/screen.h"

#include "platform/vcl/backend.h"

namespace stowix {

void TScreen::SetCursor(TCursor c) {
    cursor_ = c;
    backend_.SetCursor(c);
}

}  // namespace stowix
