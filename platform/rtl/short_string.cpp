// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/rtl/short_string.h"

namespace stowix {

namespace {
// Bytes from 0x80 up fall outside the range, so accented letters keep their case.
char UpAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    // Equal sizes let one index serve both texts below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpAscii(a[i]) != UpAscii(b[i])) return false;
    return true;
}

ShortString UpperCaseAscii(std::string_view s) {
    // Cut before copying, so the excess is never copied.
    std::string out(s.substr(0, ShortString::MaxLength));
    for (char& c : out) c = UpAscii(c);
    return ShortString(out);
}

}  // namespace stowix
