// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/posix/x11_library.h"

#include <dlfcn.h>

namespace stowix::xlib {

// Opens the X libraries while the program runs and fills tables of function pointers from them, so
// a missing library shows as a null result and not as a failed program start. LoadXLibraries
// drives it: libX11 must load and resolve in full, then libXft and libXinerama are tried one by
// one. The Resolve functions fill their tables through Get, which asks Symbol for each address.
// RTLD_NOW makes a library with unresolvable references fail at dlopen, as a null handle, rather
// than at a later call.
TSharedLibrary::TSharedLibrary(const char* soname)
    : handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {}

TSharedLibrary::~TSharedLibrary() {
    // dlclose needs a handle that dlopen gave, so a failed load has nothing to close.
    if (handle_ != nullptr) ::dlclose(handle_);
}

void* TSharedLibrary::Symbol(const char* name) const {
    // With glibc a null handle means RTLD_DEFAULT, and dlsym would search the whole program; a
    // library that failed to load must find nothing instead.
    return handle_ == nullptr ? nullptr : ::dlsym(handle_, name);
}

namespace {

// The && chain stops at the first missing name, so after false the later fields are unset and the
// table must not be used.
bool ResolveXlib(const TSharedLibrary& l, TXlib& x) {
    // Every one, so that a library that lacks one is refused as a whole.
#define STOWIX_X(fn) l.Get(x.fn, #fn)
    return STOWIX_X(XOpenDisplay) && STOWIX_X(XCloseDisplay) && STOWIX_X(XSetErrorHandler) &&
           STOWIX_X(XDefaultScreen) && STOWIX_X(XRootWindow) && STOWIX_X(XDisplayWidth) &&
           STOWIX_X(XDisplayHeight) && STOWIX_X(XDefaultVisual) && STOWIX_X(XDefaultColormap) &&
           STOWIX_X(XDefaultDepth) && STOWIX_X(XConnectionNumber) && STOWIX_X(XCreateSimpleWindow) &&
           STOWIX_X(XDestroyWindow) && STOWIX_X(XSelectInput) && STOWIX_X(XMapRaised) &&
           STOWIX_X(XUnmapWindow) && STOWIX_X(XStoreName) && STOWIX_X(XInternAtom) &&
           STOWIX_X(XChangeProperty) && STOWIX_X(XSetWMProtocols) && STOWIX_X(XSetWMNormalHints) &&
           STOWIX_X(XSetWMHints) && STOWIX_X(XSetTransientForHint) && STOWIX_X(XSetInputFocus) &&
           STOWIX_X(XFlush) && STOWIX_X(XPending) && STOWIX_X(XNextEvent) && STOWIX_X(XLookupString) &&
           STOWIX_X(XCreateGC) && STOWIX_X(XFreeGC) && STOWIX_X(XSetForeground) &&
           STOWIX_X(XSetClipRectangles) && STOWIX_X(XSetClipMask) && STOWIX_X(XFillRectangle) &&
           STOWIX_X(XDrawRectangle) && STOWIX_X(XDrawLine) && STOWIX_X(XDrawPoint) && STOWIX_X(XFillArc) &&
           STOWIX_X(XDrawArc) && STOWIX_X(XAllocColor) && STOWIX_X(XCreateFontCursor) &&
           STOWIX_X(XFreeCursor) && STOWIX_X(XDefineCursor) && STOWIX_X(XUndefineCursor) &&
           STOWIX_X(XLoadQueryFont) && STOWIX_X(XFreeFont) && STOWIX_X(XSetFont) && STOWIX_X(XTextWidth) &&
           STOWIX_X(XDrawString) && STOWIX_X(XCreateImage) && STOWIX_X(XPutImage) && STOWIX_X(XFree);
#undef STOWIX_X
}

bool ResolveXft(const TSharedLibrary& l, TXft& x) {
// The field's name doubles as the symbol's name. A function added to TXft needs an entry in this
// chain too, or its pointer stays null.
#define STOWIX_X(fn) l.Get(x.fn, #fn)
    return STOWIX_X(XftFontOpenName) && STOWIX_X(XftFontClose) && STOWIX_X(XftDrawCreate) &&
           STOWIX_X(XftDrawDestroy) && STOWIX_X(XftDrawStringUtf8) && STOWIX_X(XftTextExtentsUtf8) &&
           STOWIX_X(XftColorAllocValue) && STOWIX_X(XftColorFree) && STOWIX_X(XftDrawSetClipRectangles) &&
           STOWIX_X(XftDrawSetClip);
#undef STOWIX_X
}

bool ResolveXinerama(const TSharedLibrary& l, TXinerama& x) {
    return l.Get(x.XineramaIsActive, "XineramaIsActive") && l.Get(x.XineramaQueryScreens, "XineramaQueryScreens");
}

}  // namespace

std::unique_ptr<TXLibraries> LoadXLibraries() {
    // This already opens libX11, through the initialiser of the X11Library member.
    auto libs = std::make_unique<TXLibraries>();
    // Returning here destroys libs, which also closes a libX11 that loaded but lacks a function.
    if (!libs->X11Library.Loaded() || !ResolveXlib(libs->X11Library, libs->X)) return nullptr;
    libs->XftLibrary = std::make_unique<TSharedLibrary>("libXft.so.2");
    auto xft = std::make_unique<TXft>();
    // The table is handed over only when complete; otherwise it is dropped at the end of the
    // function and libs->Xft stays null.
    if (libs->XftLibrary->Loaded() && ResolveXft(*libs->XftLibrary, *xft)) libs->Xft = std::move(xft);
    libs->XineramaLibrary = std::make_unique<TSharedLibrary>("libXinerama.so.1");
    auto xinerama = std::make_unique<TXinerama>();
    if (libs->XineramaLibrary->Loaded() && ResolveXinerama(*libs->XineramaLibrary, *xinerama))
        libs->Xinerama = std::move(xinerama);
    return libs;
}

}  // namespace stowix::xlib
