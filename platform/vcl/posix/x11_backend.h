// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A real window on an X server through Xlib, with Xft for texts where the
// machine has it (x11_display.h); the libraries are loaded at run time.

#include <memory>

#include "platform/vcl/backend.h"

namespace stowix {

// Nullptr when no window can be had: no DISPLAY, no X library, no server
// answers. The caller then falls back to the terminal.
std::unique_ptr<TBackend> CreateX11Backend();

}  // namespace stowix
