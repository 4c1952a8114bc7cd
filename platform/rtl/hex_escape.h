// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The one form of a byte that must not reach a terminal as it is: "\xNN",
// two upper-case hex digits, as ls -q and bsdtar write it.

#include <string>

namespace stowix {

void AppendHexEscape(std::string& out, unsigned char byte);

}  // namespace stowix
