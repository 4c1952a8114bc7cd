// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A font that covers ISO 8859-1 only (an X server's core fonts) lacks the 27
// characters that Windows-1252 adds in 0x80..0x9F. Each is shown as its
// nearest ISO 8859-1 look-alike: the euro sign as "E", curly quotes as
// straight ones, dashes as "-", the ellipsis as "...".

#include <string>
#include <string_view>

namespace stowix {

// The text as ISO 8859-1 bytes: 0x20..0x7E and 0xA0..0xFF unchanged, the
// Windows-1252 additions as their look-alikes, every control character
// (and each byte the code page leaves unassigned) as "?".
std::string Cp1252ToLatin1LookAlike(std::string_view text);

}  // namespace stowix
