// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// libX11 and libXft, loaded at run time. A machine without X libraries (a
// server) has no libX11.so.6: LoadXLibraries gives nothing and the program
// uses the terminal dialog. libXft.so.2 is optional: without it texts are
// drawn with the server's core fonts; so is libXinerama.so.1: without it the
// whole screen counts as one monitor.

#include <memory>

#include "platform/vcl/posix/x11_api.h"

namespace stowix::xlib {

// One opened shared library; closed when the object goes. Opened with
// RTLD_NODELETE, so code of the library stays mapped for exit handlers that
// it registered.
class TSharedLibrary {
public:
    // Null handle when the library cannot be loaded.
    explicit TSharedLibrary(const char* soname);
    ~TSharedLibrary();
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    // Sets fn to the symbol's address; false when it is missing.
    template <class F>
    bool Get(F& fn, const char* name) const {
        fn = reinterpret_cast<F>(Symbol(name));
        return fn != nullptr;
    }

private:
    void* Symbol(const char* name) const;
    void* handle_;
};

struct TXlib {
    Display* (*XOpenDisplay)(const char*);
    int (*XCloseDisplay)(Display*);
    XErrorHandler (*XSetErrorHandler)(XErrorHandler);
    int (*XDefaultScreen)(Display*);
    Window (*XRootWindow)(Display*, int);
    int (*XDisplayWidth)(Display*, int);
    int (*XDisplayHeight)(Display*, int);
    Visual* (*XDefaultVisual)(Display*, int);
    Colormap (*XDefaultColormap)(Display*, int);
    int (*XDefaultDepth)(Display*, int);
    int (*XConnectionNumber)(Display*);
    Window (*XCreateSimpleWindow)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                                  unsigned long);
    int (*XDestroyWindow)(Display*, Window);
    int (*XSelectInput)(Display*, Window, long);
    int (*XMapRaised)(Display*, Window);
    int (*XUnmapWindow)(Display*, Window);
    int (*XStoreName)(Display*, Window, const char*);
    Atom (*XInternAtom)(Display*, const char*, XBool);
    int (*XChangeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
    int (*XSetWMProtocols)(Display*, Window, Atom*, int);
    void (*XSetWMNormalHints)(Display*, Window, XSizeHints*);
    int (*XSetWMHints)(Display*, Window, XWMHints*);
    int (*XSetTransientForHint)(Display*, Window, Window);
    int (*XSetInputFocus)(Display*, Window, int, Time);
    int (*XFlush)(Display*);
    int (*XPending)(Display*);
    int (*XNextEvent)(Display*, XEvent*);
    int (*XLookupString)(XKeyEvent*, char*, int, KeySym*, void*);
    void* (*XCreateGC)(Display*, Drawable, unsigned long, void*);
    int (*XFreeGC)(Display*, void*);
    int (*XSetForeground)(Display*, void*, unsigned long);
    int (*XSetClipRectangles)(Display*, void*, int, int, XRectangle*, int, int);
    int (*XSetClipMask)(Display*, void*, Pixmap);
    int (*XFillRectangle)(Display*, Drawable, void*, int, int, unsigned, unsigned);
    int (*XDrawRectangle)(Display*, Drawable, void*, int, int, unsigned, unsigned);
    int (*XDrawLine)(Display*, Drawable, void*, int, int, int, int);
    int (*XDrawPoint)(Display*, Drawable, void*, int, int);
    int (*XFillArc)(Display*, Drawable, void*, int, int, unsigned, unsigned, int, int);
    int (*XDrawArc)(Display*, Drawable, void*, int, int, unsigned, unsigned, int, int);
    int (*XAllocColor)(Display*, Colormap, XColor*);
    Cursor (*XCreateFontCursor)(Display*, unsigned);
    int (*XFreeCursor)(Display*, Cursor);
    int (*XDefineCursor)(Display*, Window, Cursor);
    int (*XUndefineCursor)(Display*, Window);
    XFontStruct* (*XLoadQueryFont)(Display*, const char*);
    int (*XFreeFont)(Display*, XFontStruct*);
    int (*XSetFont)(Display*, void*, Font);
    int (*XTextWidth)(XFontStruct*, const char*, int);
    int (*XDrawString)(Display*, Drawable, void*, int, int, const char*, int);
    XImage* (*XCreateImage)(Display*, Visual*, unsigned, int, int, char*, unsigned, unsigned, int, int);
    int (*XPutImage)(Display*, Drawable, void*, XImage*, int, int, int, int, unsigned, unsigned);
    int (*XFree)(void*);
};

struct TXinerama {
    XBool (*XineramaIsActive)(Display*);
    XineramaScreenInfo* (*XineramaQueryScreens)(Display*, int*);
};

struct TXft {
    XftFont* (*XftFontOpenName)(Display*, int, const char*);
    void (*XftFontClose)(Display*, XftFont*);
    XftDraw* (*XftDrawCreate)(Display*, Drawable, Visual*, Colormap);
    void (*XftDrawDestroy)(XftDraw*);
    void (*XftDrawStringUtf8)(XftDraw*, const XftColor*, XftFont*, int, int, const unsigned char*, int);
    void (*XftTextExtentsUtf8)(Display*, XftFont*, const unsigned char*, int, XGlyphInfo*);
    XBool (*XftColorAllocValue)(Display*, Visual*, Colormap, const XRenderColor*, XftColor*);
    void (*XftColorFree)(Display*, Visual*, Colormap, XftColor*);
    XBool (*XftDrawSetClipRectangles)(XftDraw*, int, int, const XRectangle*, int);
    XBool (*XftDrawSetClip)(XftDraw*, void* /* Region */);
};

// The libraries with every function resolved; Xft (Xinerama) is null when
// libXft (libXinerama, which tells the monitors apart) cannot be loaded or
// lacks one of the functions.
struct TXLibraries {
    TSharedLibrary X11Library{"libX11.so.6"};
    TXlib X{};
    std::unique_ptr<TSharedLibrary> XftLibrary;
    std::unique_ptr<TXft> Xft;
    std::unique_ptr<TSharedLibrary> XineramaLibrary;
    std::unique_ptr<TXinerama> Xinerama;
};

// Null when libX11 is missing or incomplete.
std::unique_ptr<TXLibraries> LoadXLibraries();

}  // namespace stowix::xlib
