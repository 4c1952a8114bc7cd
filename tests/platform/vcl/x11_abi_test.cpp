// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The x11 backend declares the layouts of Xlib and Xft itself (the build
// needs no X development files). This program compiles only when every
// declaration matches the real headers: sizes and the offsets of the fields
// the backend uses. Built with the tests where the headers are installed.

#include "platform/vcl/posix/x11_api.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <cstddef>

#if __has_include(<X11/extensions/Xinerama.h>)
#include <X11/extensions/Xinerama.h>
// Set only when the real Xinerama header is installed; without it the XineramaScreenInfo checks
// below drop out and the others still compile.
#define STOWIX_HAVE_XINERAMA_H 1
#endif

// The first name is looked up in stowix::xlib and the second as written, at global scope, so
// SAME_SIZE(Visual, Visual) compares two different types.
#define SAME_SIZE(ours, theirs) static_assert(sizeof(stowix::xlib::ours) == sizeof(theirs), #ours)
// Equal sizes do not prove equal order: two int fields swapped keep sizeof the same. The offset
// catches that, but not a field declared with another type at the same place. A failure is
// reported as, for example, "XKeyEvent.keycode".
#define SAME_FIELD(ours, theirs, field) \
    static_assert(offsetof(stowix::xlib::ours, field) == offsetof(theirs, field), #ours "." #field)

// Plain number types have no fields, so only the width is compared; a difference in signedness
// would pass.
SAME_SIZE(XID, ::XID);
SAME_SIZE(Atom, ::Atom);
SAME_SIZE(Time, ::Time);
SAME_SIZE(KeySym, ::KeySym);

SAME_SIZE(Visual, Visual);
// Xlib.h calls this field class in C and c_class in C++, where class is a keyword.
SAME_FIELD(Visual, Visual, c_class);
SAME_FIELD(Visual, Visual, red_mask);
SAME_FIELD(Visual, Visual, green_mask);
SAME_FIELD(Visual, Visual, blue_mask);

// Xlib copies a whole XEvent into the caller's storage, padding included, so a smaller union here
// would be written past its end.
SAME_SIZE(XEvent, XEvent);
SAME_SIZE(XAnyEvent, XAnyEvent);
SAME_FIELD(XAnyEvent, XAnyEvent, window);
SAME_SIZE(XKeyEvent, XKeyEvent);
SAME_FIELD(XKeyEvent, XKeyEvent, state);
SAME_FIELD(XKeyEvent, XKeyEvent, keycode);
SAME_SIZE(XButtonEvent, XButtonEvent);
SAME_FIELD(XButtonEvent, XButtonEvent, x);
SAME_FIELD(XButtonEvent, XButtonEvent, y);
SAME_FIELD(XButtonEvent, XButtonEvent, button);
SAME_SIZE(XExposeEvent, XExposeEvent);
SAME_FIELD(XExposeEvent, XExposeEvent, x);
SAME_FIELD(XExposeEvent, XExposeEvent, width);
SAME_FIELD(XExposeEvent, XExposeEvent, count);
SAME_SIZE(XClientMessageEvent, XClientMessageEvent);
SAME_FIELD(XClientMessageEvent, XClientMessageEvent, message_type);
SAME_FIELD(XClientMessageEvent, XClientMessageEvent, format);
SAME_FIELD(XClientMessageEvent, XClientMessageEvent, data);

SAME_SIZE(XRectangle, XRectangle);
SAME_SIZE(XColor, XColor);
SAME_FIELD(XColor, XColor, red);
SAME_FIELD(XColor, XColor, flags);
SAME_SIZE(XCharStruct, XCharStruct);
SAME_SIZE(XFontStruct, XFontStruct);
SAME_FIELD(XFontStruct, XFontStruct, fid);
SAME_FIELD(XFontStruct, XFontStruct, ascent);
SAME_FIELD(XFontStruct, XFontStruct, descent);
SAME_SIZE(XSizeHints, XSizeHints);
// The fields are picked far apart: win_gravity comes last, so its offset also covers the size
// increments, aspect ratios and base sizes before it.
SAME_FIELD(XSizeHints, XSizeHints, min_width);
SAME_FIELD(XSizeHints, XSizeHints, max_height);
SAME_FIELD(XSizeHints, XSizeHints, win_gravity);
SAME_SIZE(XWMHints, XWMHints);
SAME_FIELD(XWMHints, XWMHints, input);
SAME_FIELD(XWMHints, XWMHints, window_group);
SAME_SIZE(XImage, XImage);
SAME_FIELD(XImage, XImage, data);
SAME_FIELD(XImage, XImage, bytes_per_line);
SAME_FIELD(XImage, XImage, f);
// XDestroyImage and XPutPixel are macros that call through these pointers inside the image; a
// wrong offset would call a different function.
static_assert(offsetof(stowix::xlib::XImage, f.destroy_image) == offsetof(XImage, f.destroy_image));
static_assert(offsetof(stowix::xlib::XImage, f.put_pixel) == offsetof(XImage, f.put_pixel));

SAME_SIZE(XRenderColor, XRenderColor);
SAME_SIZE(XftColor, XftColor);
SAME_FIELD(XftColor, XftColor, color);
SAME_SIZE(XftFont, XftFont);
SAME_FIELD(XftFont, XftFont, ascent);
SAME_FIELD(XftFont, XftFont, descent);
#ifdef STOWIX_HAVE_XINERAMA_H
// XineramaQueryScreens returns an array, so the size is also the step from one screen to the next.
SAME_SIZE(XineramaScreenInfo, XineramaScreenInfo);
SAME_FIELD(XineramaScreenInfo, XineramaScreenInfo, x_org);
SAME_FIELD(XineramaScreenInfo, XineramaScreenInfo, height);
#endif
SAME_SIZE(XGlyphInfo, XGlyphInfo);
SAME_FIELD(XGlyphInfo, XGlyphInfo, xOff);

// The X names are macros; the k prefix keeps the preprocessor from replacing the backend's own
// constants.
static_assert(stowix::xlib::kKeyPress == KeyPress && stowix::xlib::kButtonPress == ButtonPress &&
              stowix::xlib::kButtonRelease == ButtonRelease && stowix::xlib::kFocusIn == FocusIn && stowix::xlib::kFocusOut == FocusOut &&
              stowix::xlib::kExpose == Expose && stowix::xlib::kClientMessage == ClientMessage);
// Masks are numbered apart from the event types above: KeyPress is 2, KeyPressMask is bit 0.
static_assert(stowix::xlib::kKeyPressMask == KeyPressMask && stowix::xlib::kButtonPressMask == ButtonPressMask &&
              stowix::xlib::kButtonReleaseMask == ButtonReleaseMask && stowix::xlib::kExposureMask == ExposureMask &&
              stowix::xlib::kFocusChangeMask == FocusChangeMask);
static_assert(stowix::xlib::kShiftMask == ShiftMask && stowix::xlib::kControlMask == ControlMask);
// The XA_ names come from X11/Xatom.h, which is not included here, so the predefined atom numbers
// are written out.
static_assert(stowix::xlib::kXA_ATOM == 4 && stowix::xlib::kXA_CARDINAL == 6 && stowix::xlib::kXA_STRING == 31);
// CurrentTime and None are both 0, so a mix-up of those two would not show.
static_assert(stowix::xlib::kPropModeReplace == PropModeReplace && stowix::xlib::kZPixmap == ZPixmap && stowix::xlib::kUnsorted == Unsorted &&
              stowix::xlib::kTrueColor == TrueColor && stowix::xlib::kDirectColor == DirectColor &&
              stowix::xlib::kRevertToParent == RevertToParent && stowix::xlib::kCurrentTime == CurrentTime && stowix::xlib::kNone == None);
// InputHint belongs to the flags of XWMHints, the others to those of XSizeHints; InputHint and
// USPosition are both bit 0.
static_assert(stowix::xlib::kUSPosition == USPosition && stowix::xlib::kPPosition == PPosition && stowix::xlib::kPSize == PSize &&
              stowix::xlib::kPMinSize == PMinSize && stowix::xlib::kPMaxSize == PMaxSize && stowix::xlib::kInputHint == InputHint);
static_assert(stowix::xlib::kXC_left_ptr == XC_left_ptr && stowix::xlib::kXC_watch == XC_watch);
// The keypad's Enter has a keysym of its own, and Shift+Tab commonly arrives as ISO_Left_Tab.
static_assert(stowix::xlib::kXK_BackSpace == XK_BackSpace && stowix::xlib::kXK_Tab == XK_Tab && stowix::xlib::kXK_Return == XK_Return &&
              stowix::xlib::kXK_Escape == XK_Escape && stowix::xlib::kXK_Left == XK_Left && stowix::xlib::kXK_Up == XK_Up &&
              stowix::xlib::kXK_Right == XK_Right && stowix::xlib::kXK_Down == XK_Down && stowix::xlib::kXK_KP_Enter == XK_KP_Enter &&
              stowix::xlib::kXK_ISO_Left_Tab == XK_ISO_Left_Tab && stowix::xlib::kXK_space == XK_space &&
              stowix::xlib::kXK_Home == XK_Home && stowix::xlib::kXK_Prior == XK_Prior &&
              stowix::xlib::kXK_Next == XK_Next && stowix::xlib::kXK_End == XK_End);

// The checks are all done at compile time; main only lets the program link.
int main() { return 0; }
