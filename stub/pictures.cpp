// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "stub/pictures.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace stowix {

namespace {
// Pictures are painted into an RGB byte buffer in memory, which is then handed over as a bitmap.
// Every shape ends in single-pixel writes that clip at the canvas edge, so shapes may overhang it.
// Painting runs back to front: later shapes cover earlier ones, so the order of the calls is part
// of the picture.
struct Canvas {
    int W, H;
    std::vector<uint8_t> Rgb;
    Canvas(int w, int h, TRGB fill) : W(w), H(h), Rgb(static_cast<std::size_t>(w * h * 3)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Set(x, y, fill);
    }
    void Set(int x, int y, TRGB c) {
        if (x < 0 || y < 0 || x >= W || y >= H) return;
        // Rows follow one another without padding, three bytes a pixel: (2, 1) on a canvas 63 wide
        // starts at byte (63 + 2) * 3 = 195.
        auto i = static_cast<std::size_t>((y * W + x) * 3);
        Rgb[i] = c.R;
        Rgb[i + 1] = c.G;
        Rgb[i + 2] = c.B;
    }
    // x2 and y2 are exclusive; an empty or reversed range paints nothing.
    void Fill(int x1, int y1, int x2, int y2, TRGB c) {
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) Set(x, y, c);
    }
    // Takes the same exclusive bounds as Fill, so the - 1 keeps the outline on the filled area's
    // outermost pixels.
    void Frame(int x1, int y1, int x2, int y2, TRGB c) {
        for (int x = x1; x < x2; ++x) Set(x, y1, c), Set(x, y2 - 1, c);
        for (int y = y1; y < y2; ++y) Set(x1, y, c), Set(x2 - 1, y, c);
    }
    // Moves the pixels out, so this must be the last call on a canvas.
    TBitmap Bitmap() { return TBitmap(W, H, std::move(Rgb)); }
};

constexpr TRGB kWhite{255, 255, 255}, kBlack{0, 0, 0}, kNavy{0, 0, 128}, kBlue{0, 0, 255};
constexpr TRGB kSilver{192, 192, 192}, kGray{128, 128, 128}, kYellow{255, 255, 0}, kOlive{128, 128, 0};
constexpr TRGB kTeal{0, 128, 128};

// A carton seen from the front and above, open at the top.
void DrawBox(Canvas& c, int left, int top, int width, int height, int depth, TRGB front, TRGB side, TRGB edge) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) c.Set(left + x, top + depth + y, front);
    // Each step shifts the top edge and the right side one pixel right and up. The icon's carton
    // (left 3, top 12, width 20, depth 5) has its front from row 17 and its top slanting up to row
    // 13.
    for (int d = 0; d < depth; ++d) {
        for (int x = 0; x < width; ++x) c.Set(left + x + d, top + depth - d, side);
        for (int y = 0; y < height; ++y) c.Set(left + width + d, top + depth - d + y, side);
    }
    // Comes last because step d = 0 above paints over the front's first row.
    c.Frame(left, top + depth, left + width, top + depth + height, edge);
}
}  // namespace

TBitmap SetupPicture() {
    Canvas c(63, 57, kWhite);
    // A diskette going into a carton: the setup's files on their way.
    DrawBox(c, 6, 24, 38, 26, 8, TRGB{222, 184, 135}, TRGB{180, 140, 90}, TRGB{110, 80, 40});
    // The diskette, tilted above the opening.
    const int dx = 20, dy = 2;
    c.Fill(dx, dy, dx + 24, dy + 24, kNavy);
    c.Fill(dx + 5, dy, dx + 18, dy + 8, kSilver);
    c.Fill(dx + 13, dy + 1, dx + 16, dy + 7, kNavy);
    c.Fill(dx + 3, dy + 12, dx + 21, dy + 24, kWhite);
    for (int y = dy + 15; y < dy + 23; y += 3) c.Fill(dx + 5, y, dx + 19, y + 1, kGray);
    c.Frame(dx, dy, dx + 24, dy + 24, kBlack);
    // The arrow into the carton.
    c.Fill(50, 12, 54, 28, kBlue);
    // Each row loses a pixel at both ends: 12 wide at i = 0, 2 at i = 5, nothing at i = 6.
    for (int i = 0; i < 7; ++i) c.Fill(46 + i, 28 + i, 58 - i, 29 + i, kBlue);
    return c.Bitmap();
}

TBitmap MainIcon() {
    // Drawn only in the sixteen colours of the standard palette.
    Canvas c(32, 32, kTeal);
    DrawBox(c, 3, 12, 20, 14, 5, kYellow, kOlive, kBlack);
    c.Fill(9, 2, 23, 14, kNavy);
    c.Fill(12, 2, 20, 6, kSilver);
    c.Fill(11, 8, 21, 14, kWhite);
    c.Frame(9, 2, 23, 14, kBlack);
    return c.Bitmap();
}

}  // namespace stowix
