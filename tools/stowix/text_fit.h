// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Whether the texts packed into a stub fit their places in the dialog, by
// the conservative widths of char_widths.h (the fonts belong to the machine
// that runs the installer, not to the one that packs it).

#include <string>
#include <vector>

#include "payload/payload_layout.h"

namespace stowix {

// The places, in pixels of the dialog's layout.
constexpr int kMessageWidth = 245;      // the message label
constexpr int kMessageLines = 2;        // of the label's 38 pixels, 13 a line
constexpr int kCaptionWidth = 77;       // an 85-pixel button less its bevel and focus frame
constexpr int kTitleWidth = 240;        // the 319-pixel window less its icon and close box

// One line for each text that does not fit; empty when all do.
std::vector<std::string> TextsThatDoNotFit(const payload::ConfigTexts& texts);

}  // namespace stowix
