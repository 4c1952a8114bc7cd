// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/posix/x11_canvas.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace stowix::xlib {

namespace {
// X coordinates are 16-bit on the wire.
short Coord(int v) { return short(std::clamp(v, SHRT_MIN, SHRT_MAX)); }
// Negative sizes become 0 here. A bare cast would wrap them round, so a width of -1 would reach
// the server as 65535.
unsigned short Extent(int v) { return static_cast<unsigned short>(std::clamp(v, 0, USHRT_MAX)); }
}  // namespace

// Right and bottom edges are exclusive, so rectangles that merely touch do not overlap:
// {0,0,10,10} and {10,0,5,5} give x1 = x2 = 10 and the empty default rectangle.
TRect Intersect(const TRect& a, const TRect& b) {
    const int x1 = std::max(a.X, b.X), y1 = std::max(a.Y, b.Y);
    const int x2 = std::min(a.X + a.W, b.X + b.W), y2 = std::min(a.Y + a.H, b.Y + b.H);
    if (x2 <= x1 || y2 <= y1) return {};
    return {x1, y1, x2 - x1, y2 - y1};
}

// The bounding box of both. Empty inputs are skipped first, because a default {0,0,0,0} would
// otherwise stretch the result to the window's origin.
TRect Union(const TRect& a, const TRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const int x1 = std::min(a.X, b.X), y1 = std::min(a.Y, b.Y);
    const int x2 = std::max(a.X + a.W, b.X + b.W), y2 = std::max(a.Y + a.H, b.Y + b.H);
    return {x1, y1, x2 - x1, y2 - y1};
}

// The canvas keeps a reference to the display, which must therefore outlive it. Core drawing goes
// through gc_, Xft text through xftDraw_, which stays null without Xft.
TXCanvas::TXCanvas(TXDisplay& display, Window window)
    : d_(display), window_(window), gc_(display.X().XCreateGC(display.Dpy(), window, 0, nullptr)) {
    if (const TXft* xft = d_.Xft())
        xftDraw_ = xft->XftDrawCreate(d_.Dpy(), window_, d_.Vis(), d_.Cmap());
}

TXCanvas::~TXCanvas() {
    if (xftDraw_ != nullptr) d_.Xft()->XftDrawDestroy(xftDraw_);
    d_.X().XFreeGC(d_.Dpy(), gc_);
}

// The GC and the XftDraw each hold a clip of their own, so both must be set or Xft text would
// escape the rectangle. An empty r turns into zero extents, which suppress all drawing until the
// next clip.
void TXCanvas::SetClip(const TRect& r) {
    XRectangle xr{Coord(r.X), Coord(r.Y), Extent(r.W), Extent(r.H)};
    d_.X().XSetClipRectangles(d_.Dpy(), gc_, 0, 0, &xr, 1, kUnsorted);
    if (xftDraw_ != nullptr) d_.Xft()->XftDrawSetClipRectangles(xftDraw_, 0, 0, &xr, 1);
}

void TXCanvas::ClearClip() {
    d_.X().XSetClipMask(d_.Dpy(), gc_, kNone);
    if (xftDraw_ != nullptr) d_.Xft()->XftDrawSetClip(xftDraw_, nullptr);
}

void TXCanvas::Fill(const TRect& r, TRGB c) {
    if (r.Empty()) return;
    d_.X().XSetForeground(d_.Dpy(), gc_, d_.Pixel(c));
    d_.X().XFillRectangle(d_.Dpy(), window_, gc_, Coord(r.X), Coord(r.Y), Extent(r.W), Extent(r.H));
}

void TXCanvas::Frame(const TRect& r, TRGB c) {
    if (r.Empty()) return;
    d_.X().XSetForeground(d_.Dpy(), gc_, d_.Pixel(c));
    // XDrawRectangle covers width + 1 by height + 1 pixels.
    d_.X().XDrawRectangle(d_.Dpy(), window_, gc_, Coord(r.X), Coord(r.Y), Extent(r.W - 1), Extent(r.H - 1));
}

void TXCanvas::Line(int x1, int y1, int x2, int y2, TRGB c) {
    d_.X().XSetForeground(d_.Dpy(), gc_, d_.Pixel(c));
    d_.X().XDrawLine(d_.Dpy(), window_, gc_, Coord(x1), Coord(y1), Coord(x2), Coord(y2));
}

void TXCanvas::Point(int x, int y, TRGB c) {
    d_.X().XSetForeground(d_.Dpy(), gc_, d_.Pixel(c));
    d_.X().XDrawPoint(d_.Dpy(), window_, gc_, Coord(x), Coord(y));
}

// Xlib counts arc angles in 1/64 degree, so 360 * 64 is the full circle. The outline uses W - 1
// and H - 1 for the same reason as Frame, and comes second so that it lies over the fill's edge.
void TXCanvas::Disc(const TRect& r, TRGB fill, TRGB outline) {
    d_.X().XSetForeground(d_.Dpy(), gc_, d_.Pixel(fill));
    d_.X().XFillArc(d_.Dpy(), window_, gc_, Coord(r.X), Coord(r.Y), Extent(r.W), Extent(r.H), 0, 360 * 64);
    d_.X().XSetForeground(d_.Dpy(), gc_, d_.Pixel(outline));
    d_.X().XDrawArc(d_.Dpy(), window_, gc_, Coord(r.X), Coord(r.Y), Extent(r.W - 1), Extent(r.H - 1), 0, 360 * 64);
}

void TXCanvas::Text(const TXFont& font, int x, int y, std::string_view text, TRGB c) {
    DrawEncoded(font, x, y, font.Encode(text), c);
}

void TXCanvas::TextUtf8(const TXFont& font, int x, int y, std::string_view utf8, TRGB c) {
    DrawEncoded(font, x, y, font.EncodeUtf8(utf8), c);
}

// Expects s already encoded for this very font. Callers give the top of the line, while both text
// calls want the baseline: y = 20 with an ascent of 11 draws at 31.
void TXCanvas::DrawEncoded(const TXFont& font, int x, int y, const std::string& s, TRGB c) {
    if (s.empty()) return;
    const int baseline = y + font.Ascent();
    if (font.IsXft()) {
        const XftColor* color = d_.XftColorOf(c);
        // Without a colour or an XftDraw the text is skipped; the core calls below cannot stand
        // in, since an Xft font has no core font to select.
        if (color == nullptr || xftDraw_ == nullptr) return;
        d_.Xft()->XftDrawStringUtf8(xftDraw_, color, font.Xft(), x, baseline,
                                    reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
        return;
    }
    d_.X().XSetForeground(d_.Dpy(), gc_, d_.Pixel(c));
    // The GC remembers a single font and is shared by all texts of this canvas, so the font is
    // selected anew for each string.
    d_.X().XSetFont(d_.Dpy(), gc_, font.Core()->fid);
    d_.X().XDrawString(d_.Dpy(), window_, gc_, Coord(x), Coord(baseline), s.data(), int(s.size()));
}

void TXCanvas::Picture(const TBitmap& picture, int x, int y) {
    if (picture.Empty()) return;
    const TXlib& X = d_.X();
    const int depth = X.XDefaultDepth(d_.Dpy(), d_.Screen());
    // No data is passed yet: with 0 as the last argument Xlib works out bytes_per_line from the
    // width, the depth and the 32-bit padding, and the buffer is sized from that.
    XImage* image = X.XCreateImage(d_.Dpy(), d_.Vis(), unsigned(depth), kZPixmap, 0, nullptr,
                                   unsigned(picture.Width()), unsigned(picture.Height()), 32, 0);
    if (image == nullptr) return;
    // The pixels are ours (a vector); the image only borrows them.
    std::vector<char> data(std::size_t(image->bytes_per_line) * std::size_t(picture.Height()));
    image->data = data.data();
    // Going through put_pixel leaves the image's depth and byte order to Xlib, so the loop works
    // for any layout the visual asks for.
    for (int row = 0; row < picture.Height(); ++row)
        for (int col = 0; col < picture.Width(); ++col)
            image->f.put_pixel(image, col, row, d_.Pixel(picture.Pixel(col, row)));
    X.XPutImage(d_.Dpy(), window_, gc_, image, 0, 0, x, y, unsigned(picture.Width()), unsigned(picture.Height()));
    // destroy_image frees the data along with the structure. The buffer belongs to the vector, so
    // it must be detached first or it would be freed twice.
    image->data = nullptr;
    image->f.destroy_image(image);
}

}  // namespace stowix::xlib
