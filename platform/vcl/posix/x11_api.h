// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The part of Xlib and Xft that the x11 backend calls, declared here with
// the libraries' own layouts, so that a build needs no X development files
// and the program names no X library as needed: both are loaded at run time
// (x11_library.h). The layouts are those of the X11 protocol's client
// library, unchanged for decades; tests/platform/vcl/x11_abi_test.cpp checks
// them against the real headers where a machine has them.
//
// The names keep Xlib's spelling inside namespace xlib; constants carry a k
// (Xlib's headers define most of these names as macros).

#include <cstdint>

namespace stowix::xlib {

using XID = unsigned long;
using Window = XID;
using Drawable = XID;
using Pixmap = XID;
using Cursor = XID;
using Font = XID;
using Colormap = XID;
using Atom = unsigned long;
using Time = unsigned long;
using KeySym = XID;
using VisualID = unsigned long;
using XBool = int;

struct Display;
struct XftDraw;

struct Visual {
    void* ext_data;
    VisualID visualid;
    int c_class;
    unsigned long red_mask, green_mask, blue_mask;
    int bits_per_rgb;
    int map_entries;
};

struct XAnyEvent {
    int type;
    unsigned long serial;
    XBool send_event;
    Display* display;
    Window window;
};

struct XKeyEvent {
    int type;
    unsigned long serial;
    XBool send_event;
    Display* display;
    Window window, root, subwindow;
    Time time;
    int x, y, x_root, y_root;
    unsigned int state;
    unsigned int keycode;
    XBool same_screen;
};

struct XButtonEvent {
    int type;
    unsigned long serial;
    XBool send_event;
    Display* display;
    Window window, root, subwindow;
    Time time;
    int x, y, x_root, y_root;
    unsigned int state;
    unsigned int button;
    XBool same_screen;
};

struct XExposeEvent {
    int type;
    unsigned long serial;
    XBool send_event;
    Display* display;
    Window window;
    int x, y, width, height;
    int count;
};

struct XClientMessageEvent {
    int type;
    unsigned long serial;
    XBool send_event;
    Display* display;
    Window window;
    Atom message_type;
    int format;
    union {
        char b[20];
        short s[10];
        long l[5];
    } data;
};

union XEvent {
    int type;
    XAnyEvent xany;
    XKeyEvent xkey;
    XButtonEvent xbutton;
    XExposeEvent xexpose;
    XClientMessageEvent xclient;
    long pad[24];
};

struct XRectangle {
    short x, y;
    unsigned short width, height;
};

struct XColor {
    unsigned long pixel;
    unsigned short red, green, blue;
    char flags;
    char pad;
};

struct XCharStruct {
    short lbearing, rbearing, width, ascent, descent;
    unsigned short attributes;
};

struct XFontProp {
    Atom name;
    unsigned long card32;
};

struct XFontStruct {
    void* ext_data;
    Font fid;
    unsigned direction;
    unsigned min_char_or_byte2, max_char_or_byte2;
    unsigned min_byte1, max_byte1;
    XBool all_chars_exist;
    unsigned default_char;
    int n_properties;
    XFontProp* properties;
    XCharStruct min_bounds, max_bounds;
    XCharStruct* per_char;
    int ascent, descent;
};

struct XSizeHints {
    long flags;
    int x, y, width, height;
    int min_width, min_height, max_width, max_height;
    int width_inc, height_inc;
    struct {
        int x, y;
    } min_aspect, max_aspect;
    int base_width, base_height;
    int win_gravity;
};

struct XWMHints {
    long flags;
    XBool input;
    int initial_state;
    Pixmap icon_pixmap;
    Window icon_window;
    int icon_x, icon_y;
    Pixmap icon_mask;
    XID window_group;
};

struct XImage {
    int width, height;
    int xoffset;
    int format;
    char* data;
    int byte_order;
    int bitmap_unit;
    int bitmap_bit_order;
    int bitmap_pad;
    int depth;
    int bytes_per_line;
    int bits_per_pixel;
    unsigned long red_mask, green_mask, blue_mask;
    char* obdata;
    struct {
        XImage* (*create_image)(Display*, Visual*, unsigned, int, int, char*, unsigned, unsigned, int, int);
        int (*destroy_image)(XImage*);
        unsigned long (*get_pixel)(XImage*, int, int);
        int (*put_pixel)(XImage*, int, int, unsigned long);
        XImage* (*sub_image)(XImage*, int, int, unsigned, unsigned);
        int (*add_pixel)(XImage*, long);
    } f;
};

struct XRenderColor {
    unsigned short red, green, blue, alpha;
};

struct XftColor {
    unsigned long pixel;
    XRenderColor color;
};

struct XftFont {
    int ascent, descent, height, max_advance_width;
    void* charset;
    void* pattern;
};

struct XineramaScreenInfo {
    int screen_number;
    short x_org, y_org, width, height;
};

struct XGlyphInfo {
    unsigned short width, height;
    short x, y, xOff, yOff;
};

using XErrorHandler = int (*)(Display*, void* /* XErrorEvent* */);

// Event types.
constexpr int kKeyPress = 2;
constexpr int kButtonPress = 4;
constexpr int kButtonRelease = 5;
constexpr int kFocusIn = 9;
constexpr int kFocusOut = 10;
constexpr int kExpose = 12;
constexpr int kClientMessage = 33;

// Event masks.
constexpr long kKeyPressMask = 1L << 0;
constexpr long kButtonPressMask = 1L << 2;
constexpr long kButtonReleaseMask = 1L << 3;
constexpr long kExposureMask = 1L << 15;
constexpr long kFocusChangeMask = 1L << 21;

// Modifier state bits.
constexpr unsigned kShiftMask = 1u << 0;
constexpr unsigned kControlMask = 1u << 2;

// Predefined atoms, property modes, image and clip constants.
constexpr Atom kXA_ATOM = 4;
constexpr Atom kXA_CARDINAL = 6;
constexpr Atom kXA_STRING = 31;
constexpr int kPropModeReplace = 0;
constexpr int kZPixmap = 2;
constexpr int kUnsorted = 0;
constexpr int kTrueColor = 4;
constexpr int kDirectColor = 5;
constexpr int kRevertToParent = 2;
constexpr Time kCurrentTime = 0;
constexpr XID kNone = 0;

// Size and window-manager hint flags.
constexpr long kUSPosition = 1L << 0;
constexpr long kPPosition = 1L << 2;
constexpr long kPSize = 1L << 3;
constexpr long kPMinSize = 1L << 4;
constexpr long kPMaxSize = 1L << 5;
constexpr long kInputHint = 1L << 0;

// Cursor font shapes.
constexpr unsigned kXC_left_ptr = 68;
constexpr unsigned kXC_watch = 150;

// Key symbols.
constexpr KeySym kXK_BackSpace = 0xff08;
constexpr KeySym kXK_Tab = 0xff09;
constexpr KeySym kXK_Return = 0xff0d;
constexpr KeySym kXK_Escape = 0xff1b;
constexpr KeySym kXK_Left = 0xff51;
constexpr KeySym kXK_Up = 0xff52;
constexpr KeySym kXK_Right = 0xff53;
constexpr KeySym kXK_Down = 0xff54;
constexpr KeySym kXK_Home = 0xff50;
constexpr KeySym kXK_Prior = 0xff55;  // Page Up
constexpr KeySym kXK_Next = 0xff56;   // Page Down
constexpr KeySym kXK_End = 0xff57;
constexpr KeySym kXK_KP_Enter = 0xff8d;
constexpr KeySym kXK_ISO_Left_Tab = 0xfe20;
constexpr KeySym kXK_space = 0x20;

}  // namespace stowix::xlib
