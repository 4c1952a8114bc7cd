// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Breaking a text into the lines that fit a width, for backends that draw
// their own texts. Widths come from the caller's font.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stowix {

// Width in pixels of a piece of text as the font draws it.
using TTextWidth = std::function<int(std::string_view)>;

// The lines of text within maxWidth: "\n" ends a line (a "\r" before it is
// dropped); a line breaks after the last space that keeps it within
// maxWidth; a word wider than maxWidth alone breaks between characters (at
// least one character a line). Spaces at a break are dropped. An empty text
// gives no line.
std::vector<std::string> WrapText(std::string_view text, int maxWidth, const TTextWidth& width);

}  // namespace stowix
