#pragma once
// Opening the X display for FLTK, kept apart because the X headers define
// macros (None, KeyPress, ...) that collide with ordinary names.

// Opens the display named by DISPLAY and hands it to FLTK; false when there
// is no DISPLAY or no server answers (FLTK's own opening would end the
// program instead).

namespace stowix {
bool OpenFltkDisplay();

}  // namespace stowix
