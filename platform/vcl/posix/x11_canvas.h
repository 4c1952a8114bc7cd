// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Drawing on one window: straight onto the window, nothing kept. A clip
// rectangle limits every drawing until it is lifted.

#include <string>
#include <string_view>

#include "platform/vcl/graphics.h"
#include "platform/vcl/posix/x11_display.h"

namespace stowix::xlib {

struct TRect {
    int X = 0, Y = 0, W = 0, H = 0;
    bool Empty() const { return W <= 0 || H <= 0; }
    bool Contains(int x, int y) const { return x >= X && y >= Y && x < X + W && y < Y + H; }
};

TRect Intersect(const TRect& a, const TRect& b);
TRect Union(const TRect& a, const TRect& b);

class TXCanvas {
public:
    TXCanvas(TXDisplay& display, Window window);
    ~TXCanvas();
    TXCanvas(const TXCanvas&) = delete;
    TXCanvas& operator=(const TXCanvas&) = delete;

    TXDisplay& Display() const { return d_; }

    void SetClip(const TRect& r);
    void ClearClip();

    void Fill(const TRect& r, TRGB c);
    // The one-pixel outline just inside r.
    void Frame(const TRect& r, TRGB c);
    void Line(int x1, int y1, int x2, int y2, TRGB c);
    void Point(int x, int y, TRGB c);
    void Disc(const TRect& r, TRGB fill, TRGB outline);
    // Text in the font, its top at y (not its baseline).
    void Text(const TXFont& font, int x, int y, std::string_view text, TRGB c);
    // The same for UTF-8 without control characters (TXFont::EncodeUtf8).
    void TextUtf8(const TXFont& font, int x, int y, std::string_view utf8, TRGB c);
    void Picture(const TBitmap& picture, int x, int y);

private:
    void DrawEncoded(const TXFont& font, int x, int y, const std::string& encoded, TRGB c);

    TXDisplay& d_;
    Window window_;
    void* gc_;
    XftDraw* xftDraw_ = nullptr;
};

}  // namespace stowix::xlib
