// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/rtl/cp1252.h"

namespace stowix {

namespace {
// 0x80..0x9F; zero marks the bytes the code page leaves unassigned.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
    // The table entry is tested for zero before it is used, so an unassigned byte such as 0x81
    // falls through and returns its own value, U+0081. For 0x80 the index is 0 and the result is
    // U+20AC.
    if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0) return kHigh[byte - 0x80];
    return byte;
}

int Cp1252FromUnicode(char32_t character) {
    // Outside 0x80..0x9F the code page agrees with Unicode, so the value is its own byte.
    // U+0080..U+009F pass this test by and then match nothing in the table, whose lowest assigned
    // entry is U+0152, so they end at -1.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return static_cast<int>(character);
    for (int h = 0; h < 32; ++h)
        if (kHigh[h] != 0 && kHigh[h] == character) return 0x80 + h;
    return -1;
}

std::string Cp1252ToUtf8(std::string_view text, Cp1252Unassigned unassigned) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        char32_t u = Cp1252ToUnicode(b);
        // A byte of this range that comes back unchanged is an unassigned one, since the assigned
        // ones all map to U+0152 or higher. The range test is needed because ASCII and 0xA0..0xFF
        // also map to themselves.
        if (unassigned == Cp1252Unassigned::AsReplacement && b >= 0x80 && b <= 0x9F && u == b) u = 0xFFFD;
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {  // every character of the code page lies below U+10000
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

std::string Cp1252FromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The sequence's length from its lead byte; 0 for a byte that leads none.
        const std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        char32_t u = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        // Checked before the loop, so that a sequence cut off by the end of the text is never read
        // past it.
        bool valid = n != 0 && i + n <= text.size();
        for (std::size_t k = 1; valid && k < n; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            valid = (c & 0xC0) == 0x80;
            u = (u << 6) | (c & 0x3F);
        }
        // The size limits refuse overlong forms: C1 81 decodes to U+0041, which needs only one
        // byte. Just the lead byte is kept and the scan resumes right behind it, so E9 74 gives E9
        // and then a plain 74.
        if (!valid || (n == 2 && u < 0x80) || (n == 3 && u < 0x800) || (n == 4 && u < 0x10000)) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const int c = Cp1252FromUnicode(u);
        out.push_back(c < 0 ? '?' : static_cast<char>(c));
        i += n;
    }
    return out;
}

}  // namespace stowix
