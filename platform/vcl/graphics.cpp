// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/graphics.h"

#include <cstdio>

#include "platform/vcl/backend.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/application.h"

namespace stowix {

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

}  // namespace

TRGB ColorToRGB(TColor c) {
    // The top bit is the sign bit of TColor, so system colours are negative numbers.
    if (c & clSystemColor) {
        switch (c & 0xFF) {
            case 2: return {0, 0, 128};        // active caption
            case 5: return {255, 255, 255};    // window
            case 8: return {0, 0, 0};          // window text
            case 15: return {192, 192, 192};   // button face
            // An index without a case of its own shows as button face.
            default: return {192, 192, 192};
        }
    }
    // Red sits in the lowest byte: clMaroon, 0x000080, gives R = 128, and clNavy, 0x800000, gives
    // B = 128.
    const auto v = static_cast<uint32_t>(c);
    return {uint8_t(v & 0xFF), uint8_t(v >> 8 & 0xFF), uint8_t(v >> 16 & 0xFF)};
}

std::string ColorToString(TColor c) {
    // The match is exact, so a system colour never takes the name of a plain colour that looks the
    // same: clWindow and clWhite stay apart.
    for (const auto& n : kNamed)
        if (n.Color == c) return n.Name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(c));
    return buf;
}

// Stored before the backend is told, and handed over again with each Rectangle, so a backend may
// ignore this notice.
void TBrush::SetColor(TColor c) {
    color_ = c;
    canvas_.form_.Application().Backend().SetBrushColor(canvas_.form_, c);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    form_.Application().Backend().Rectangle(form_, x1, y1, x2, y2, Pen.Color, Brush.Color());
}

}  // namespace stowix
