// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The licence's own window in the x11 backend: a line that says what to do,
// the text in a sunken white field with a scroll bar, and Accept and
// Decline at the bottom right. This file lays it out, scrolls it and paints
// it; the backend runs its window and its input.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/posix/x11_canvas.h"

namespace stowix::xlib {

struct TLicenceView {
    static constexpr int kWidth = 480, kHeight = 360;
    static constexpr const char* kButtons[2] = {"&Accept", "&Decline"};

    Window Win = kNone;
    std::unique_ptr<TXCanvas> Canvas;
    std::vector<std::string> Lines;  // the text wrapped at the field's width (UTF-8)
    TRect Heading, Field, Text, Bar;
    TRect Buttons[2];
    int Top = 0;      // the first line shown
    int Visible = 1;  // the lines that fit the field
    std::size_t Focus = 0;  // Accept has it first
    int Pressed = -1;
    int Answer = -1;  // 1 accepted, 0 declined, -1 not yet
};

// Places everything and wraps the cleaned text (licence_text.h).
void LayoutLicence(TLicenceView& v, const TXFont& font, std::string_view text);
// Moves the first line shown by `lines`, within the text; whether it moved.
bool ScrollLicence(TLicenceView& v, int lines);
// The scroll bar's thumb; empty when the whole text fits.
TRect LicenceThumb(const TLicenceView& v);
void PaintLicence(TLicenceView& v, const TRect& area);

}  // namespace stowix::xlib
