#include "platform/vcl/graphics.h"

#include <cstdio>

#include "platform/rtl/exceptions.h"
#include "platform/vcl/backend.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/application.h"

namespace {

struct TNamedColor {
    TColor Color;
    const char* Name;
};

constexpr TNamedColor kNamed[] = {
    {clActiveCaption, "clActiveCaption"}, {clWindow, "clWindow"},   {clWindowText, "clWindowText"},
    {clBtnFace, "clBtnFace"},             {clBlack, "clBlack"},     {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},                 {clNavy, "clNavy"},       {clGray, "clGray"},
    {clSilver, "clSilver"},               {clRed, "clRed"},         {clBlue, "clBlue"},
    {clWhite, "clWhite"},
};

uint32_t Le32(std::span<const uint8_t> b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

}  // namespace

TRGB ColorToRGB(TColor c) {
    if (c & clSystemColor) {
        switch (c & 0xFF) {
            case 2: return {0, 0, 128};        // active caption
            case 5: return {255, 255, 255};    // window
            case 8: return {0, 0, 0};          // window text
            case 15: return {192, 192, 192};   // button face
            default: return {192, 192, 192};
        }
    }
    const auto v = static_cast<uint32_t>(c);
    return {uint8_t(v & 0xFF), uint8_t(v >> 8 & 0xFF), uint8_t(v >> 16 & 0xFF)};
}

std::string ColorToString(TColor c) {
    for (const auto& n : kNamed)
        if (n.Color == c) return n.Name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(c));
    return buf;
}

TBitmap::TBitmap(int width, int height, std::vector<uint8_t> rgb)
    : width_(width), height_(height), rgb_(std::move(rgb)) {
    if (width < 0 || height < 0 || rgb_.size() != std::size_t(width) * std::size_t(height) * 3)
        throw Exception("bitmap: pixel data does not match " + std::to_string(width) + " x " +
                        std::to_string(height));
}

TRGB TBitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const std::size_t at = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3;
    return {rgb_[at], rgb_[at + 1], rgb_[at + 2]};
}

TBitmap TBitmap::FromBmp(std::span<const uint8_t> file) {
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') throw Exception("bitmap: not a Windows bitmap file");
    const uint32_t dataAt = Le32(file, 10);
    const uint32_t infoSize = Le32(file, 14);
    if (infoSize < 40) throw Exception("bitmap: unsupported header");
    const auto width = static_cast<int32_t>(Le32(file, 18));
    const auto height = static_cast<int32_t>(Le32(file, 22));
    const uint16_t bits = Le16(file, 28);
    const uint32_t compression = Le32(file, 30);
    if (bits != 24 || compression != 0) throw Exception("bitmap: only 24 bits a pixel, uncompressed");
    // Keep within a size that fits every product below in 32 bits.
    if (width <= 0 || width > 4096 || height == 0 || height < -4096 || height > 4096)
        throw Exception("bitmap: bad size");
    const bool bottomUp = height > 0;
    const int h = bottomUp ? height : -height;
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    if (dataAt > file.size() || file.size() - dataAt < stride * std::size_t(h))
        throw Exception("bitmap: pixel data cut short");
    std::vector<uint8_t> rgb(std::size_t(width) * std::size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
        const std::size_t row = dataAt + stride * std::size_t(bottomUp ? h - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const std::size_t src = row + std::size_t(x) * 3;
            const std::size_t dst = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
            rgb[dst] = file[src + 2];      // stored blue, green, red
            rgb[dst + 1] = file[src + 1];
            rgb[dst + 2] = file[src];
        }
    }
    return TBitmap(width, h, std::move(rgb));
}

void TBrush::SetColor(TColor c) {
    color_ = c;
    canvas_.form_.Application().Backend().SetBrushColor(canvas_.form_, c);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    form_.Application().Backend().Rectangle(form_, x1, y1, x2, y2, Pen.Color, Brush.Color());
}
