// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The backend a program starts with. Two libraries define CreateBackend:
//   stowix_vcl_x11       the x11 window when a display can be opened
//                        (DISPLAY set, libX11 loads and the X server
//                        answers), else the terminal; the X libraries are
//                        loaded at run time, none is needed to start.
//   stowix_vcl_terminal  always the terminal.
// A program links exactly one of them (the stub: presetup with x11,
// presetup-tty without). Both also link stowix_vcl (everything else; the
// recording backend for tests is a library of its own).

#include <memory>

#include "platform/vcl/backend.h"

namespace stowix {

std::unique_ptr<TBackend> CreateBackend();

}  // namespace stowix
