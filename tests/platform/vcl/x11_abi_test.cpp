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
#define STOWIX_HAVE_XINERAMA_H 1
#endif

#define SAME_SIZE(ours, theirs) static_assert(sizeof(xlib::ours) == sizeof(theirs), #ours)
#define SAME_FIELD(ours, theirs, field) \
    static_assert(offsetof(xlib::ours, field) == offsetof(theirs, field), #ours "." #field)

SAME_SIZE(XID, ::XID);
SAME_SIZE(Atom, ::Atom);
SAME_SIZE(Time, ::Time);
SAME_SIZE(KeySym, ::KeySym);

SAME_SIZE(Visual, Visual);
SAME_FIELD(Visual, Visual, c_class);
SAME_FIELD(Visual, Visual, red_mask);
SAME_FIELD(Visual, Visual, green_mask);
SAME_FIELD(Visual, Visual, blue_mask);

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
static_assert(offsetof(xlib::XImage, f.destroy_image) == offsetof(XImage, f.destroy_image));
static_assert(offsetof(xlib::XImage, f.put_pixel) == offsetof(XImage, f.put_pixel));

SAME_SIZE(XRenderColor, XRenderColor);
SAME_SIZE(XftColor, XftColor);
SAME_FIELD(XftColor, XftColor, color);
SAME_SIZE(XftFont, XftFont);
SAME_FIELD(XftFont, XftFont, ascent);
SAME_FIELD(XftFont, XftFont, descent);
#ifdef STOWIX_HAVE_XINERAMA_H
SAME_SIZE(XineramaScreenInfo, XineramaScreenInfo);
SAME_FIELD(XineramaScreenInfo, XineramaScreenInfo, x_org);
SAME_FIELD(XineramaScreenInfo, XineramaScreenInfo, height);
#endif
SAME_SIZE(XGlyphInfo, XGlyphInfo);
SAME_FIELD(XGlyphInfo, XGlyphInfo, xOff);

static_assert(xlib::kKeyPress == KeyPress && xlib::kButtonPress == ButtonPress &&
              xlib::kButtonRelease == ButtonRelease && xlib::kFocusIn == FocusIn && xlib::kFocusOut == FocusOut &&
              xlib::kExpose == Expose && xlib::kClientMessage == ClientMessage);
static_assert(xlib::kKeyPressMask == KeyPressMask && xlib::kButtonPressMask == ButtonPressMask &&
              xlib::kButtonReleaseMask == ButtonReleaseMask && xlib::kExposureMask == ExposureMask &&
              xlib::kFocusChangeMask == FocusChangeMask);
static_assert(xlib::kShiftMask == ShiftMask && xlib::kControlMask == ControlMask);
static_assert(xlib::kXA_ATOM == 4 && xlib::kXA_CARDINAL == 6 && xlib::kXA_STRING == 31);
static_assert(xlib::kPropModeReplace == PropModeReplace && xlib::kZPixmap == ZPixmap && xlib::kUnsorted == Unsorted &&
              xlib::kTrueColor == TrueColor && xlib::kDirectColor == DirectColor &&
              xlib::kRevertToParent == RevertToParent && xlib::kCurrentTime == CurrentTime && xlib::kNone == None);
static_assert(xlib::kUSPosition == USPosition && xlib::kPPosition == PPosition && xlib::kPSize == PSize &&
              xlib::kPMinSize == PMinSize && xlib::kPMaxSize == PMaxSize && xlib::kInputHint == InputHint);
static_assert(xlib::kXC_left_ptr == XC_left_ptr && xlib::kXC_watch == XC_watch);
static_assert(xlib::kXK_BackSpace == XK_BackSpace && xlib::kXK_Tab == XK_Tab && xlib::kXK_Return == XK_Return &&
              xlib::kXK_Escape == XK_Escape && xlib::kXK_Left == XK_Left && xlib::kXK_Up == XK_Up &&
              xlib::kXK_Right == XK_Right && xlib::kXK_Down == XK_Down && xlib::kXK_KP_Enter == XK_KP_Enter &&
              xlib::kXK_ISO_Left_Tab == XK_ISO_Left_Tab && xlib::kXK_space == XK_space);

int main() { return 0; }
