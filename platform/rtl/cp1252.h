// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The system's texts are Windows-1252 bytes; they are converted to UTF-8
// only where they are shown, and from UTF-8 where a user gives them.

#include <string>
#include <string_view>

namespace stowix {

// What the five bytes the code page leaves unassigned (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become: the C1 control of the same value, as the system
// converts them, or U+FFFD.
enum class Cp1252Unassigned { AsControl, AsReplacement };

// Every byte becomes its Unicode character: ASCII unchanged, 0xA0..0xFF the
// Latin-1 characters, 0x80..0x9F the Windows-1252 additions (0x80 euro sign,
// 0x9F Y with diaeresis ...) and the unassigned bytes as `unassigned` says.
std::string Cp1252ToUtf8(std::string_view text, Cp1252Unassigned unassigned = Cp1252Unassigned::AsControl);

// The character of one byte (an unassigned byte: its C1 control).
char32_t Cp1252ToUnicode(unsigned char byte);

// The byte of a character, or -1 when the code page has none (the C1
// controls U+0080..U+009F included).
int Cp1252FromUnicode(char32_t character);

// UTF-8 (as the host's own texts come) brought into the code page: a
// character it lacks becomes '?', and a byte that starts no valid sequence
// is kept as it is (names written in the code page itself).
std::string Cp1252FromUtf8(std::string_view text);

}  // namespace stowix
