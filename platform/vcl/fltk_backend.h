#pragma once
// A real window through FLTK (linked from stowix_vcl_fltk).

#include <memory>

#include "platform/vcl/backend.h"

namespace stowix {

// Opens the X display named by DISPLAY; nullptr when that fails (no DISPLAY,
// no server), so the caller can fall back to the terminal.
std::unique_ptr<TBackend> CreateFltkBackend();

}  // namespace stowix
