// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A real Win32 window (linked from stowix_vcl_win32, Windows builds only).

#include <memory>

#include "platform/vcl/backend.h"

namespace stowix {

std::unique_ptr<TBackend> CreateWin32Backend();

}  // namespace stowix
