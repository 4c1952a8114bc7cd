// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/posix/x11_licence.h"

#include <algorithm>
#include <cstdint>

#include "platform/vcl/licence_text.h"
#include "platform/vcl/posix/x11_controls.h"

namespace stowix::xlib {

namespace {
// Computes the licence window's rectangles, scrolls its text by whole lines and paints it.
// LayoutLicence has to run first: it wraps the text and sets the rectangles and the line count
// that the other functions read from TLicenceView. ScrollLicence changes only Top, from which
// LicenceThumb and PaintLicence work out what to show.
constexpr TRGB kBlack{0, 0, 0};
constexpr TRGB kWhite{255, 255, 255};
constexpr TRGB kFace{192, 192, 192};
constexpr TRGB kLight{223, 223, 223};
constexpr TRGB kShadow{128, 128, 128};
constexpr int kMargin = 12, kBarWidth = 16, kPad = 4;
constexpr char kHeading[] = "Read the licence below: Accept goes on with the setup, Decline ends it.";
}  // namespace

void LayoutLicence(TLicenceView& v, const TXFont& font, std::string_view text) {
    // At least 1, because the line height divides the field's height below.
    const int lh = std::max(font.LineHeight(), 1);
    const int w = TLicenceView::kWidth, h = TLicenceView::kHeight;
    const int bw = 75, bh = 23, gap = 8;
    v.Heading = {kMargin, 10, w - 2 * kMargin, lh};
    // Worked from the bottom right corner: by is 360 - 12 - 23 = 325, Decline starts at 480 - 12 -
    // 75 = 393 and Accept at 393 - 8 - 75 = 310.
    const int by = h - kMargin - bh;
    v.Buttons[1] = {w - kMargin - bw, by, bw, bh};
    v.Buttons[0] = {v.Buttons[1].X - gap - bw, by, bw, bh};
    // The field takes the height left between heading and buttons: with lines of 13 pixels it
    // starts at 29 and is 325 - 10 - 29 = 286 high.
    v.Field = {kMargin, v.Heading.Y + lh + 6, w - 2 * kMargin, by - 10 - (v.Heading.Y + lh + 6)};
    // Inside the two-pixel sunken frame: the text and the bar beside it.
    const TRect inner{v.Field.X + 2, v.Field.Y + 2, v.Field.W - 4, v.Field.H - 4};
    v.Bar = {inner.X + inner.W - kBarWidth, inner.Y, kBarWidth, inner.H};
    v.Text = {inner.X + kPad, inner.Y + kPad / 2, inner.W - kBarWidth - 2 * kPad, inner.H - kPad};
    // Only whole lines count: 278 / 13 gives 21. LicenceThumb relies on the minimum of 1.
    v.Visible = std::max(v.Text.H / lh, 1);
    // PaintLicence draws with the display's DialogFont, so the wrap fits only if font is that same
    // one.
    v.Lines = WrapLicenceText(text, v.Text.W, [&font](std::string_view s) { return font.WidthUtf8(s); });
    v.Top = 0;
}

bool ScrollLicence(TLicenceView& v, int lines) {
    // The last top line that still fills the field: 100 lines with 21 visible give 79. It is 0
    // when all fits, which keeps the clamp's range valid.
    const int last = std::max(int(v.Lines.size()) - v.Visible, 0);
    const int top = std::clamp(v.Top + lines, 0, last);
    if (top == v.Top) return false;
    v.Top = top;
    return true;
}

TRect LicenceThumb(const TLicenceView& v) {
    const int total = int(v.Lines.size());
    if (total <= v.Visible) return {};
    // total > Visible >= 1, so the divisions below are by positive numbers
    // and every product stays within an int (heights are a few hundred).
    const int th = std::max(v.Bar.H * v.Visible / total, 12);
    // Top runs from 0 to total - Visible while the thumb travels Bar.H - th, so at the last Top it
    // ends exactly at the bar's bottom.
    const int y = v.Bar.Y + int(int64_t{v.Bar.H - th} * v.Top / (total - v.Visible));
    return {v.Bar.X, y, v.Bar.W, th};
}

void PaintLicence(TLicenceView& v, const TRect& area) {
    if (!v.Canvas || area.Empty()) return;
    TXCanvas& c = *v.Canvas;
    const TXFont& font = c.Display().DialogFont();
    c.SetClip(area);
    c.Fill(area, kFace);
    c.Text(font, v.Heading.X, v.Heading.Y, kHeading, kBlack);
    // The sunken frame: dark above and left, light below and right.
    const TRect& f = v.Field;
    // The last column and row inside the field. The light lines are drawn after the dark ones and
    // own the corners where they meet.
    const int x2 = f.X + f.W - 1, y2 = f.Y + f.H - 1;
    c.Line(f.X, f.Y, x2 - 1, f.Y, kShadow);
    c.Line(f.X, f.Y, f.X, y2 - 1, kShadow);
    c.Line(f.X + 1, f.Y + 1, x2 - 2, f.Y + 1, kBlack);
    c.Line(f.X + 1, f.Y + 1, f.X + 1, y2 - 2, kBlack);
    c.Line(f.X, y2, x2, y2, kWhite);
    c.Line(x2, f.Y, x2, y2, kWhite);
    c.Line(f.X + 1, y2 - 1, x2 - 1, y2 - 1, kLight);
    c.Line(x2 - 1, f.Y + 1, x2 - 1, y2 - 1, kLight);
    // Must stay equal to the inner rectangle in LayoutLicence, or the white ground and the bar no
    // longer meet.
    const TRect inner{f.X + 2, f.Y + 2, f.W - 4, f.H - 4};
    c.Fill(Intersect(area, {inner.X, inner.Y, inner.W - kBarWidth, inner.H}), kWhite);
    const TRect textClip = Intersect(area, v.Text);
    if (!textClip.Empty()) {
        // The narrower clip keeps glyphs out of the padding and the bar; it is set back to area
        // before the bar is drawn.
        c.SetClip(textClip);
        const int lh = std::max(font.LineHeight(), 1);
        for (int i = 0; i < v.Visible && v.Top + i < int(v.Lines.size()); ++i)
            c.TextUtf8(font, v.Text.X, v.Text.Y + i * lh, v.Lines[std::size_t(v.Top + i)], kBlack);
        c.SetClip(area);
    }
    // The bar: a light track, the thumb raised like a button.
    c.Fill(Intersect(area, v.Bar), kLight);
    const TRect thumb = LicenceThumb(v);
    if (!thumb.Empty()) DrawButton(c, area, thumb, "", TButtonLook{});
    for (std::size_t i = 0; i < 2; ++i) {
        TButtonLook look;
        look.Framed = look.Focused = i == v.Focus;
        // Compared as int, since Pressed is -1 when no button is held down.
        look.Pressed = int(i) == v.Pressed;
        DrawButton(c, area, v.Buttons[i], TLicenceView::kButtons[i], look);
    }
    c.ClearClip();
}

}  // namespace stowix::xlib
