// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/posix/x11_display.h"

#include <cstdlib>

#include "platform/rtl/cp1252.h"
#include "platform/vcl/latin1_lookalike.h"

namespace stowix::xlib {

namespace {

// Xlib's default handler ends the program on any protocol error (a window
// that a window manager destroyed, a focus request it refused); ours lets
// the dialog go on.
int IgnoreError(Display*, void*) { return 0; }

// Packs the colour as 0xRRGGBB, the key of both colour caches: {200, 0, 0} becomes 0xC80000.
uint32_t Key(TRGB c) { return uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B; }

// A colour component of 8 bits scaled into a visual's mask.
unsigned long Scale(uint8_t v, unsigned long mask) {
    // A zero mask has no lowest set bit, so the search below would never end properly.
    if (mask == 0) return 0;
    int shift = 0;
    while ((mask >> shift & 1) == 0) ++shift;
    const unsigned long max = mask >> shift;
    // Adding 127 rounds to the nearest step. For v = 128 and mask 0xF800, shift is 11 and max 31:
    // (3968 + 127) / 255 = 16, which lands in the mask as 0x8000.
    return ((v * max + 127) / 255) << shift;
}

}  // namespace

// Closing a font needs the display's connection and libraries, so every font must be gone before
// the display closes them.
TXFont::~TXFont() {
    if (xft_ != nullptr) display_.Xft()->XftFontClose(display_.Dpy(), xft_);
    if (core_ != nullptr) display_.X().XFreeFont(display_.Dpy(), core_);
}

// One of the two pointers must be set; with xft_ null, core_ is used unchecked. OpenFont only
// builds fonts that meet this.
int TXFont::Ascent() const { return xft_ != nullptr ? xft_->ascent : core_->ascent; }

int TXFont::LineHeight() const {
    return xft_ != nullptr ? xft_->ascent + xft_->descent : core_->ascent + core_->descent;
}

std::string TXFont::Encode(std::string_view text) const {
    if (xft_ != nullptr) {
        // Control characters would show as boxes: "?" as in the terminal.
        std::string clean(text);
        // The cast matters where char is signed: bytes from 0x80 up would be negative, compare
        // below 0x20 and turn every accented letter into "?".
        for (char& ch : clean)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
        return Cp1252ToUtf8(clean);
    }
    return Cp1252ToLatin1LookAlike(text);
}

std::string TXFont::EncodeUtf8(std::string_view utf8) const {
    if (xft_ != nullptr) return std::string(utf8);
    return Cp1252ToLatin1LookAlike(Cp1252FromUtf8(utf8));
}

// Measures the encoded form, the same bytes that the canvas draws, so that positions computed from
// widths match the drawn text.
int TXFont::Width(std::string_view text) const { return EncodedWidth(Encode(text)); }
int TXFont::WidthUtf8(std::string_view utf8) const { return EncodedWidth(EncodeUtf8(utf8)); }

int TXFont::EncodedWidth(const std::string& s) const {
    if (s.empty()) return 0;
    if (xft_ != nullptr) {
        XGlyphInfo info{};
        display_.Xft()->XftTextExtentsUtf8(display_.Dpy(), xft_, reinterpret_cast<const unsigned char*>(s.data()),
                                           int(s.size()), &info);
        // xOff is the advance to the next glyph's origin, not the width of the ink. It counts
        // trailing spaces, which the button underline needs to find its place after a prefix.
        return info.xOff;
    }
    return display_.X().XTextWidth(core_, s.data(), int(s.size()));
}

std::unique_ptr<TXDisplay> TXDisplay::Open() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return nullptr;
    auto libs = LoadXLibraries();
    if (!libs) return nullptr;
    Display* dpy = libs->X.XOpenDisplay(name);
    if (dpy == nullptr) return nullptr;
    std::unique_ptr<TXDisplay> d(new TXDisplay(std::move(libs), dpy));
    // Returning here destroys d, whose destructor closes the connection again.
    if (!d->dialogFont_ || !d->markFont_) return nullptr;  // not even "fixed": no usable server
    return d;
}

TXDisplay::TXDisplay(std::unique_ptr<TXLibraries> libs, Display* dpy) : libs_(std::move(libs)), dpy_(dpy) {
    const TXlib& x = libs_->X;
    // The handler applies to the whole process, not just to this connection. It is set before the
    // requests below, so a failure among them cannot end the program.
    x.XSetErrorHandler(IgnoreError);
    screen_ = x.XDefaultScreen(dpy_);
    root_ = x.XRootWindow(dpy_, screen_);
    visual_ = x.XDefaultVisual(dpy_, screen_);
    cmap_ = x.XDefaultColormap(dpy_, screen_);
    wait_ = x.XCreateFontCursor(dpy_, kXC_watch);
    // OpenFont reads libs_, dpy_ and screen_, so the fonts can only be opened once those are set.
    dialogFont_ = OpenFont("sans-serif:pixelsize=11",
                           {"-*-helvetica-medium-r-normal--11-*-*-*-p-*-iso8859-1",
                            "-*-helvetica-medium-r-normal--12-*-*-*-p-*-iso8859-1",
                            "-*-helvetica-medium-r-normal--10-*-*-*-p-*-iso8859-1", "fixed"});
    markFont_ = OpenFont("sans-serif:bold:pixelsize=22",
                         {"-*-helvetica-bold-r-normal--24-*-*-*-p-*-iso8859-1",
                          "-*-helvetica-bold-r-normal--18-*-*-*-p-*-iso8859-1", "fixed"});
}

TXDisplay::~TXDisplay() {
    // Members are destroyed after this body, when the connection is already closed, so the fonts
    // are released by hand first. The colours and the cursor must also go before XCloseDisplay.
    dialogFont_.reset();
    markFont_.reset();
    if (const TXft* xft = Xft())
        for (auto& [key, color] : xftColors_) xft->XftColorFree(dpy_, visual_, cmap_, &color);
    if (wait_ != kNone) X().XFreeCursor(dpy_, wait_);
    X().XCloseDisplay(dpy_);
}

// Xft is tried first, then the core names in order until the server knows one. The new TXFont owns
// the handle and closes it; null means that nothing matched.
std::unique_ptr<TXFont> TXDisplay::OpenFont(const char* xftName, std::initializer_list<const char*> coreNames) {
    if (const TXft* xft = Xft())
        if (XftFont* f = xft->XftFontOpenName(dpy_, screen_, xftName)) return std::make_unique<TXFont>(*this, f, nullptr);
    for (const char* name : coreNames)
        if (XFontStruct* f = X().XLoadQueryFont(dpy_, name)) return std::make_unique<TXFont>(*this, nullptr, f);
    return nullptr;
}

TXDisplay::TArea TXDisplay::Monitor() const {
    TArea whole{0, 0, X().XDisplayWidth(dpy_, screen_), X().XDisplayHeight(dpy_, screen_)};
    const TXinerama* xin = libs_->Xinerama.get();
    if (xin == nullptr || xin->XineramaIsActive(dpy_) == 0) return whole;
    int n = 0;
    XineramaScreenInfo* screens = xin->XineramaQueryScreens(dpy_, &n);
    if (screens == nullptr) return whole;
    // A first screen without a usable size leaves the whole screen as the answer. The values are
    // copied out because the array is freed right after.
    if (n > 0 && screens[0].width > 0 && screens[0].height > 0)
        whole = {screens[0].x_org, screens[0].y_org, screens[0].width, screens[0].height};
    X().XFree(screens);
    return whole;
}

// The 0 makes the server create an unknown atom instead of returning none. The cache spares a
// round trip to the server for each repeated name.
Atom TXDisplay::Intern(const char* name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end()) return it->second;
    const Atom a = X().XInternAtom(dpy_, name, 0);
    atoms_.emplace(name, a);
    return a;
}

// With true or direct colour the pixel is computed from the masks without asking the server: {192,
// 192, 192} with 8-bit masks 0xFF0000, 0xFF00 and 0xFF gives 0xC0C0C0.
unsigned long TXDisplay::Pixel(TRGB c) {
    if (visual_->c_class == kTrueColor || visual_->c_class == kDirectColor)
        return Scale(c.R, visual_->red_mask) | Scale(c.G, visual_->green_mask) | Scale(c.B, visual_->blue_mask);
    // A palette: ask the server once for each colour.
    auto it = pixels_.find(Key(c));
    if (it != pixels_.end()) return it->second;
    XColor xc{};
    // Multiplying by 257 stretches 8 bits evenly over 16: 0 stays 0 and 255 becomes 65535.
    xc.red = uint16_t(c.R * 257), xc.green = uint16_t(c.G * 257), xc.blue = uint16_t(c.B * 257);
    xc.flags = 7;  // red, green and blue
    // When the palette has no room the colour falls back to pixel 0, and that answer is cached
    // too, so the server is not asked again.
    const unsigned long pixel = X().XAllocColor(dpy_, cmap_, &xc) != 0 ? xc.pixel : 0;
    pixels_.emplace(Key(c), pixel);
    return pixel;
}

const XftColor* TXDisplay::XftColorOf(TRGB c) {
    const TXft* xft = Xft();
    if (xft == nullptr) return nullptr;
    auto it = xftColors_.find(Key(c));
    if (it != xftColors_.end()) return &it->second;
    XRenderColor rc{uint16_t(c.R * 257), uint16_t(c.G * 257), uint16_t(c.B * 257), 0xFFFF};
    XftColor color{};
    if (xft->XftColorAllocValue(dpy_, visual_, cmap_, &rc, &color) == 0) return nullptr;
    // The pointer stays valid while the display lives, as map entries do not move when others are
    // added. The colours are freed in the destructor; a failed allocation is not stored and is
    // tried again next time.
    return &xftColors_.emplace(Key(c), color).first->second;
}

}  // namespace stowix::xlib
