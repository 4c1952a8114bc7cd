#include "platform/vcl/fltk_display.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdlib>

namespace stowix {

bool OpenFltkDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return false;
    Display* d = XOpenDisplay(name);
    if (d == nullptr) return false;
    fl_open_display(d);  // FLTK owns the connection from here on
    return true;
}

}  // namespace stowix
