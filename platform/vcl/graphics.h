// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Colours, bitmaps and the form's drawing surface.
//
// A TColor is 0x00BBGGRR for a plain colour; a system colour (the colour the
// user's scheme gives a part of the screen) has the top bit set and the
// system colour index in its low byte.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace stowix {

using TColor = int32_t;

constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clActiveCaption = clSystemColor | 2;  // title bar of the active window
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;

struct TRGB {
    uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const TRGB&, const TRGB&) = default;
};

// The colour as red, green and blue; system colours resolve to the classic
// scheme (active caption navy, window white, text black, button face silver).
TRGB ColorToRGB(TColor c);

// "clActiveCaption", "clWhite", ... for the named colours, else "$00BBGGRR".
std::string ColorToString(TColor c);

// A picture in memory: Width x Height pixels, rows top-down, 3 bytes (R, G, B)
// a pixel.
class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height, std::vector<uint8_t> rgb);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    const std::vector<uint8_t>& Pixels() const { return rgb_; }
    TRGB Pixel(int x, int y) const;

    // Reads a Windows bitmap file (BITMAPFILEHEADER + BITMAPINFOHEADER,
    // 24 bits a pixel, uncompressed, bottom-up or top-down rows).
    // Anything else throws Exception naming the problem.
    static TBitmap FromBmp(std::span<const uint8_t> file);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> rgb_;
};

class TForm;

// The pen outlines, the brush fills. The pen is black and one pixel wide.
struct TPen {
    TColor Color = clBlack;
};

class TCanvas;

class TBrush {
public:
    TColor Color() const { return color_; }
    // Takes effect for the next drawing; the backend is told at once.
    void SetColor(TColor c);

private:
    friend class TCanvas;
    explicit TBrush(TCanvas& canvas) : canvas_(canvas) {}
    TCanvas& canvas_;
    TColor color_ = clWhite;
};

// The form's client area as a drawing surface. Drawing shows at once and is
// not kept: the next repaint of the window restores controls and background.
class TCanvas {
public:
    explicit TCanvas(TForm& form) : Brush(*this), form_(form) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush Brush;
    TPen Pen;

    // Outline with the pen, interior filled with the brush; client
    // coordinates, right and bottom exclusive. Any values are accepted;
    // what lies outside the client area is clipped.
    void Rectangle(int x1, int y1, int x2, int y2);

private:
    friend class TBrush;
    TForm& form_;
};

}  // namespace stowix
