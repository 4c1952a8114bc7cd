// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/latin1_lookalike.h"

namespace stowix {

namespace {
// 0x80..0x9F; empty where the code page assigns nothing.
constexpr std::string_view kLookAlike[32] = {
    "E",   "",   ",",  "f",  "\"", "...", "+",  "+",    // euro, -, low quote, f hook, low quotes, ellipsis, daggers
    "^",   "%",  "S",  "<",  "OE", "",    "Z",  "",     // circumflex, per mille, S caron, angle quote, OE, -, Z caron
    "",    "'",  "'",  "\"", "\"", "\xB7", "-", "-",    // -, single quotes, double quotes, bullet, en and em dash
    "~",   "TM", "s",  ">",  "oe", "",    "z",  "Y",    // tilde, trade mark, s caron, angle quote, oe, -, z caron, Y diaeresis
};
}  // namespace

std::string Cp1252ToLatin1LookAlike(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 0x20 && b < 0x7F) || b >= 0xA0) {
            out.push_back(ch);
        } else if (b >= 0x80 && b <= 0x9F && !kLookAlike[b - 0x80].empty()) {
            out += kLookAlike[b - 0x80];
        } else {
            out.push_back('?');
        }
    }
    return out;
}

}  // namespace stowix
