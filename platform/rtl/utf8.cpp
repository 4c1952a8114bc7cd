// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/rtl/utf8.h"

#include <cstdint>

#include "platform/rtl/cp1252.h"

namespace stowix {

void AppendUtf8(std::string& out, char32_t u) {
    // Each continuation byte carries six bits and the lead byte the rest: U+20AC becomes E2 82 AC.
    // Surrogates are not refused, which Utf8FromUtf16 relies on.
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (u >> 18)));
        out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

namespace {
void AppendUtf16(std::u16string& out, char32_t u) {
    if (u < 0x10000) {
        out.push_back(static_cast<char16_t>(u));
    } else {
        // The subtraction leaves at most 20 bits, ten for each half: U+1F600 becomes 0xF600, which
        // splits into D83D and DE00.
        u -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (u >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (u & 0x3FF)));
    }
}

char32_t Decode(std::string_view bytes, std::size_t i, std::size_t n) {
    const auto b0 = static_cast<uint8_t>(bytes[i]);
    // Nothing is checked here: n must come from Utf8SequenceLength, or be 3 after
    // IsLoneSurrogateForm. The mask strips the length bits from the lead byte.
    char32_t u = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < n; ++k) u = (u << 6) | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
    return u;
}

// The three-byte form of a lone surrogate (ED A0..BF xx), which only
// Utf8FromUtf16 writes.
bool IsLoneSurrogateForm(std::string_view bytes, std::size_t i) {
    // The length test stands first, so the two bytes behind the lead are read only when they
    // exist.
    return i + 3 <= bytes.size() && static_cast<uint8_t>(bytes[i]) == 0xED &&
           (static_cast<uint8_t>(bytes[i + 1]) & 0xE0) == 0xA0 && (static_cast<uint8_t>(bytes[i + 2]) & 0xC0) == 0x80;
}
}  // namespace

std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i) {
    // The caller must keep i below bytes.size(), as this read comes before any test.
    const auto b0 = static_cast<uint8_t>(bytes[i]);
    if (b0 < 0x80) return 1;
    // C0 and C1 could only start overlong forms, and F5 upwards only code points past U+10FFFF, so
    // they count as no lead byte, like a stray continuation byte.
    const std::size_t n = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 && b0 < 0xF0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > bytes.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return 0;
    const auto b1 = static_cast<uint8_t>(bytes[i + 1]);
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
    if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0) || (b0 == 0xF0 && b1 < 0x90) ||
        (b0 == 0xF4 && b1 >= 0x90))
        return 0;
    return n;
}

char32_t Utf8CharacterAt(std::string_view bytes, std::size_t i, std::size_t& length) {
    const std::size_t n = Utf8SequenceLength(bytes, i);
    // Even a bad byte gives a length of 1, so a caller that steps by length always moves on.
    length = n == 0 ? 1 : n;
    return n == 0 ? char32_t(0xFFFD) : Decode(bytes, i, n);
}

bool IsUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = Utf8SequenceLength(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // The order of the three cases matters: real UTF-8 first, then the surrogate form that
        // Utf8SequenceLength refuses, and last a single byte taken as Windows-1252. An E9 followed
        // by a space thus becomes U+00E9, and the space is read on its own.
        if (const std::size_t n = Utf8SequenceLength(text, i); n != 0) {
            AppendUtf16(out, Decode(text, i, n));
            i += n;
        } else if (IsLoneSurrogateForm(text, i)) {
            // Stored as the one unit it came from: ED A0 80 gives back D800.
            out.push_back(static_cast<char16_t>(Decode(text, i, 3)));
            i += 3;
        } else {
            out.push_back(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(text[i]))));
            ++i;
        }
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t u = text[i];
        // Only a high half directly followed by a low half is joined: D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = U+1F600. The extra step of i then skips the low half.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, u);  // a lone surrogate too, in its three-byte form
        }
    }
    return out;
}

std::string StoredNameText(std::string_view stored) {
    // The name is judged as a whole: one invalid byte makes all of it Windows-1252, where
    // Utf16FromUtf8 decides anew at each position. Plain ASCII comes out the same either way.
    return IsUtf8(stored) ? std::string(stored) : Cp1252ToUtf8(stored);
}

}  // namespace stowix
