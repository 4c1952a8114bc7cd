// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The licence text a program carries, made fit to show. It comes from the
// packed file, so it is outside input: whatever it holds must not drive a
// terminal or confuse a text control. Unlike the dialog's texts it is
// UTF-8.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stowix {

// The text as UTF-8 that holds no control character but "\n": a byte that
// starts no valid sequence (an overlong form, a surrogate, past U+10FFFF)
// becomes U+FFFD; "\r\n", a lone "\r", "\f" and "\v" end a line; "\t"
// becomes the spaces up to the next multiple of 8 columns; every other C0
// control, DEL and the C1 controls (U+0080..U+009F, which some terminals
// obey) become "?"; a byte order mark in front is dropped.
std::string CleanLicenceText(std::string_view utf8);

// Width of a piece of the text as shown (pixels of a font, or columns).
using TLicenceWidth = std::function<int(std::string_view)>;

// The lines of a cleaned text within maxWidth: "\n" ends a line, a line
// breaks at a space (the spaces at the break are dropped, the indentation
// in front of a line is kept), a word wider than the line breaks between
// characters (never inside one). Linear in the text's length: each piece
// is measured as part of one line only, and a line never holds more than
// kMaxLicenceLineBytes bytes (a run of characters that take no width would
// otherwise make one line of the whole text).
constexpr std::size_t kMaxLicenceLineBytes = 1024;
std::vector<std::string> WrapLicenceText(std::string_view clean, int maxWidth, const TLicenceWidth& width);

// The columns a piece takes on a terminal: one a character.
int LicenceColumns(std::string_view utf8);

}  // namespace stowix
