// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// How the x11 backend draws the controls of a form and of a message box,
// in the classic Windows look: silver buttons with a bevel, the default
// one framed in black, a dotted focus frame; texts in the dialog font,
// wrapped and cut inside their own control. Every function draws within
// `area` (the part of the window being painted) and leaves the clip at it.

#include <string_view>

#include "platform/vcl/graphics.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/posix/x11_canvas.h"

namespace stowix::xlib {

struct TButtonLook {
    bool Enabled = true;
    bool Framed = false;   // the button Enter presses
    bool Focused = false;  // has the keyboard focus
    bool Pressed = false;  // held down by the mouse
};

void DrawButton(TXCanvas& c, const TRect& area, const TRect& r, std::string_view caption, const TButtonLook& look);

// The text's lines within r from its top: wrapped at r's width when wrap is
// set (else one line a "\n"-separated paragraph, cut at the right); only the
// lines that fit whole, but at least the first, cut at r's bottom. "&"
// markers are dropped when accel is set.
void DrawLabel(TXCanvas& c, const TRect& area, const TRect& r, std::string_view caption, bool accel, bool wrap,
               TRGB color);

// A horizontal bar: background, the done fraction in the fore colour,
// a black one-pixel border.
void DrawGauge(TXCanvas& c, const TRect& area, const TRect& r, double fraction, TRGB fore, TRGB back);

// A message box's icon, 32 x 32 at (x, y).
void DrawIcon(TXCanvas& c, const TRect& area, int x, int y, TMsgIcon icon);

// The size the text needs in the dialog font when wrapped at maxWidth.
struct TTextSize {
    int W = 0, H = 0;
};
TTextSize MeasureText(const TXFont& font, std::string_view text, int maxWidth);

}  // namespace stowix::xlib
