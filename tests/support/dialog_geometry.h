// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The geometry the setup stub's window must have, written out as numbers
// (pixels at 96 dots per inch, client coordinates): the stub's own window is
// checked against it, and the backends' tests lay their dialog out by it, so
// that both answer to this one page and neither copies the other's code.
//
// The picture at the left, the message right of it with the gauge under
// it, the two buttons side by side on the bottom row; no two overlap and
// all lie inside the client area.

#include <array>
#include <string_view>

namespace stowix::testsupport {

struct DialogBox {
    std::string_view Name;
    int Left, Top, Width, Height;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
};

constexpr int kDialogClientWidth = 319;
constexpr int kDialogClientHeight = 92;

// Picture, message, progress gauge, OK and Cancel.
constexpr std::array<DialogBox, 5> kDialogControls = {{
    {"Image1", 3, 3, 63, 57},
    {"Label1", 66, 8, 245, 38},
    {"Gauge1", 67, 49, 241, 10},
    {"Button1", 68, 66, 85, 23},
    {"Button2", 158, 66, 85, 23},
}};

}  // namespace stowix::testsupport
