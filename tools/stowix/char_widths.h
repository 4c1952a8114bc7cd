// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// How wide each Windows-1252 byte is drawn in the dialog's font, for every
// font the window backends may choose, for checking that a text fits its
// place on whatever machine runs the installer.

#include <array>
#include <cstdint>
#include <string_view>

namespace stowix {

struct DialogFont {
    std::string_view Name;
    std::array<uint8_t, 256> Widths;  // advance in pixels, rounded up

    // The fonts chosen at this size do not kern: a text is the sum of its bytes.
    int Width(std::string_view text) const {
        int sum = 0;
        for (char c : text) sum += Widths[static_cast<uint8_t>(c)];
        return sum;
    }
};

// The fonts a text must fit in, each measured once (char_widths.cpp says how).
const std::array<DialogFont, 4>& DialogFonts();

}  // namespace stowix
