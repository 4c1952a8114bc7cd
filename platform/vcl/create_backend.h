#pragma once
// The backend a program starts with. Two libraries define CreateBackend:
//   stowix_vcl_fltk      the fltk window when a display can be opened
//                        (DISPLAY set and the X server answers), else the
//                        terminal; FLTK linked statically, the X libraries
//                        as shared libraries.
//   stowix_vcl_terminal  always the terminal; no X dependency at all.
// A program links exactly one of them (the stub: presetup with fltk,
// presetup-tty without). Both also link stowix_vcl (everything else, with
// the recording backend for tests).

#include <memory>

#include "platform/vcl/backend.h"

namespace stowix {

std::unique_ptr<TBackend> CreateBackend();

}  // namespace stowix
