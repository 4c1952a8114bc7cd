// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/posix/x11_controls.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/vcl/mnemonic.h"
#include "platform/rtl/text_wrap.h"

namespace stowix::xlib {

namespace {

constexpr TRGB kBlack{0, 0, 0};
constexpr TRGB kWhite{255, 255, 255};
constexpr TRGB kFace{192, 192, 192};
constexpr TRGB kLight{223, 223, 223};
constexpr TRGB kShadow{128, 128, 128};

// Unwrapped text is split at "\n" and loses one "\r" before each break, so "a\r\nb" gives "a" and
// "b". Empty text still gives one empty line, and a final "\n" adds another.
std::vector<std::string> Lines(const TXFont& font, std::string_view text, int width, bool wrap) {
    if (wrap) return WrapText(text, width, [&font](std::string_view s) { return font.Width(s); });
    std::vector<std::string> lines;
    for (;;) {
        const std::size_t nl = text.find('\n');
        // On the last line nl is npos, and substr then takes everything that remains.
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// A dotted frame: every other pixel, as the system draws the focus.
void DottedFrame(TXCanvas& c, const TRect& r, TRGB color) {
    for (int x = r.X; x < r.X + r.W; x += 2) {
        c.Point(x, r.Y, color);
        c.Point(x, r.Y + r.H - 1, color);
    }
    for (int y = r.Y; y < r.Y + r.H; y += 2) {
        c.Point(r.X, y, color);
        c.Point(r.X + r.W - 1, y, color);
    }
}

}  // namespace

// Works from the outside in: face, optional black frame, bevel, caption, focus dots. Geometry is
// computed from the whole button, not from the clip, so a partial repaint lines up with what is
// already on the window.
void DrawButton(TXCanvas& c, const TRect& area, const TRect& button, std::string_view caption,
                const TButtonLook& look) {
    const TRect clip = Intersect(area, button);
    if (clip.Empty()) return;
    c.SetClip(clip);
    TRect r = button;
    c.Fill(r, kFace);
    if (look.Framed) {
        c.Frame(r, kBlack);
        // The frame uses up the outermost pixel, so the bevel, caption and focus dots all move in
        // by one.
        r = {r.X + 1, r.Y + 1, r.W - 2, r.H - 2};
    }
    // x2 and y2 are the last pixels inside, as XDrawLine includes its end points: X = 10 with W =
    // 75 gives x2 = 84.
    const int x1 = r.X, y1 = r.Y, x2 = r.X + r.W - 1, y2 = r.Y + r.H - 1;
    if (look.Pressed) {
        c.Frame(r, kShadow);
    } else {
        c.Line(x1, y1, x2 - 1, y1, kWhite);  // outer light, top and left
        c.Line(x1, y1, x1, y2 - 1, kWhite);
        // The dark lines run the full length while the white ones stop a pixel short, so the top
        // right and bottom left corners are dark. The inner pair below repeats this one pixel
        // further in.
        c.Line(x1, y2, x2, y2, kBlack);  // outer dark, bottom and right
        c.Line(x2, y1, x2, y2, kBlack);
        c.Line(x1 + 1, y1 + 1, x2 - 2, y1 + 1, kLight);
        c.Line(x1 + 1, y1 + 1, x1 + 1, y2 - 2, kLight);
        c.Line(x1 + 1, y2 - 1, x2 - 1, y2 - 1, kShadow);
        c.Line(x2 - 1, y1 + 1, x2 - 1, y2 - 1, kShadow);
    }
    // The caption centred, cut inside the bevel.
    const TXFont& font = c.Display().DialogFont();
    const TMnemonicText m = SplitMnemonic(caption);
    const TRect inside{r.X + 2, r.Y + 2, r.W - 4, r.H - 4};
    c.SetClip(Intersect(clip, inside));
    const int shift = look.Pressed ? 1 : 0;
    const int tw = font.Width(m.Text);
    // A caption wider than the button gives a negative offset and is cut on both sides: (70 - 80)
    // / 2 starts it 5 pixels left of the inside, where the clip hides it.
    const int tx = inside.X + (inside.W - tw) / 2 + shift;
    const int ty = inside.Y + (inside.H - font.LineHeight()) / 2 + shift;
    // dx moves the text and its underline both right and down. The underline starts after the
    // measured width of the text before the marked character and lies one pixel below the
    // baseline.
    auto write = [&](int dx, TRGB color) {
        c.Text(font, tx + dx, ty + dx, m.Text, color);
        if (m.Index != std::string::npos) {
            const int ux = tx + dx + font.Width(std::string_view(m.Text).substr(0, m.Index));
            const int uw = font.Width(std::string_view(m.Text).substr(m.Index, 1));
            const int uy = ty + dx + font.Ascent() + 1;
            c.Line(ux, uy, ux + std::max(uw, 1) - 1, uy, color);
        }
    };
    if (look.Enabled) {
        write(0, kBlack);
    } else {  // engraved: a light shadow under the grey text
        // The white copy must come first, so that the grey one covers it and only the edge at the
        // lower right remains.
        write(1, kWhite);
        write(0, kShadow);
    }
    if (look.Focused && look.Enabled) DottedFrame(c, {r.X + 3, r.Y + 3, r.W - 6, r.H - 6}, kBlack);
    c.SetClip(area);
}

void DrawLabel(TXCanvas& c, const TRect& area, const TRect& r, std::string_view caption, bool accel, bool wrap,
               TRGB color) {
    const TRect clip = Intersect(area, r);
    if (clip.Empty() || caption.empty()) return;
    const TXFont& font = c.Display().DialogFont();
    const std::string text = accel ? SplitMnemonic(caption).Text : std::string(caption);
    c.SetClip(clip);
    const int lh = std::max(font.LineHeight(), 1);
    int y = r.Y;
    bool first = true;
    for (const std::string& line : Lines(font, text, r.W, wrap)) {
        // With lines of 13 pixels in a height of 30, the second ends at 26 and is drawn; the third
        // would end at 39 and stops the loop.
        if (!first && y + lh > r.Y + r.H) break;
        c.Text(font, r.X, y, line, color);
        y += lh;
        first = false;
    }
    c.SetClip(area);
}

void DrawGauge(TXCanvas& c, const TRect& area, const TRect& r, double fraction, TRGB fore, TRGB back) {
    const TRect clip = Intersect(area, r);
    if (clip.Empty()) return;
    c.SetClip(clip);
    c.Fill(r, back);
    const int inner = r.W - 2;
    // The fraction is held to 0..1 and applied to the width between the borders: W = 102 and 0.5
    // fill 50 of 100 pixels. A bar too narrow for an inside gives no positive value and gets no
    // fill.
    const int done = int(std::lround(std::clamp(fraction, 0.0, 1.0) * inner));
    if (done > 0) c.Fill({r.X + 1, r.Y + 1, done, r.H - 2}, fore);
    c.Frame(r, kBlack);
    c.SetClip(area);
}

void DrawIcon(TXCanvas& c, const TRect& area, int x, int y, TMsgIcon icon) {
    if (icon == TMsgIcon::None) return;
    const TRect r{x, y, 32, 32};
    // Unlike the other controls, the icon sets no clip itself. It relies on the caller's clip
    // already being at area.
    if (Intersect(area, r).Empty()) return;
    const char* mark = "!";
    // The yellow disc with a black "!" is what any icon without a case of its own below gets.
    TRGB disc{255, 220, 0}, ink = kBlack;
    switch (icon) {
        case TMsgIcon::Stop: mark = "X", disc = {200, 0, 0}, ink = kWhite; break;
        case TMsgIcon::Question: mark = "?", disc = {0, 0, 160}, ink = kWhite; break;
        case TMsgIcon::Information: mark = "i", disc = {0, 0, 160}, ink = kWhite; break;
        default: break;
    }
    c.Disc(r, disc, kBlack);
    const TXFont& font = c.Display().MarkFont();
    c.Text(font, x + (32 - font.Width(mark)) / 2, y + (32 - font.LineHeight()) / 2, mark, ink);
}

// Uses the same wrapping as DrawLabel, so a label given this width breaks its lines alike. The
// height counts full line heights: three lines of 13 need 39.
TTextSize MeasureText(const TXFont& font, std::string_view text, int maxWidth) {
    TTextSize s;
    const auto lines = Lines(font, text, maxWidth, true);
    for (const std::string& line : lines) s.W = std::max(s.W, font.Width(line));
    s.H = int(lines.size()) * font.LineHeight();
    return s;
}

}  // namespace stowix::xlib
