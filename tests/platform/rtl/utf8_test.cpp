// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Host texts between UTF-8 and UTF-16, and the one rule for stored names.

#include <gtest/gtest.h>

#include "platform/rtl/utf8.h"

namespace stowix {

// Checks the conversions between UTF-8 and UTF-16 and the reading of stored names. Utf16FromUtf8
// falls back to Windows-1252 for just the bytes that fit no sequence, whereas StoredNameText takes
// one such byte as proof that the whole name is Windows-1252. Utf8FromUtf16 must produce bytes
// that Utf16FromUtf8 turns back into the same units, even for text that is not valid UTF-16.
TEST(Utf16FromUtf8, ConvertsEveryPlaneAndReadsStrayBytesAsWindows1252) {
    struct Case {
        const char* what;
        std::string in;
        std::u16string out;
    } cases[] = {
        {"ASCII", "C:\\temp\\a.dat", u"C:\\temp\\a.dat"},
        {"Cyrillic", "C:\\Users\\\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9", u"C:\\Users\\Дмитрий"},
        {"CJK", "\xE5\xB1\xB1\xE7\x94\xB0", u"山田"},
        {"Greek capital omega, not O", "C:\\\xCE\xA9mega", u"C:\\Ωmega"},
        {"outside the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a byte that starts no sequence", "caf\xE9 \x80", u"café €"},
        {"an overlong form is two stray bytes", "\xC0\xAF", u"\u00C0\u00AF"},
        {"a sequence cut short", "a\xE2\x82", u"a\u00E2\u201A"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16FromUtf8(c.in), c.out) << c.what;
}

TEST(Utf8FromUtf16, LosesNothingOnTheWayBack) {
    const std::u16string texts[] = {
        u"",
        u"Привет мир",
        u"日本語",
        u"ünïcödé €",
        u"\U0001F600x",
        // Windows file names may hold a surrogate that pairs with nothing.
        std::u16string{char16_t(0xD800), u'a'},
        std::u16string{u'b', char16_t(0xDC01)},
        std::u16string{char16_t(0xDBFF), char16_t(0xD800)},
    };
    // The last text holds two high surrogates in a row, which form no pair, so each must come back
    // as its own unit.
    for (const auto& t : texts) EXPECT_EQ(Utf16FromUtf8(Utf8FromUtf16(t)), t);
    EXPECT_EQ(Utf8FromUtf16(u"R\u00E9sum\u00E9.txt"), "R\xC3\xA9sum\xC3\xA9.txt");
    // A pair is one four-byte character, a lone half is no UTF-8.
    EXPECT_EQ(Utf8FromUtf16(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // The lone surrogate survives the round trip although its bytes fail IsUtf8; a strict decoder
    // in Utf16FromUtf8 would break that.
    EXPECT_FALSE(IsUtf8(Utf8FromUtf16(std::u16string(1, char16_t(0xD800)))));
}

TEST(StoredNameText, IsUtf8WhenItDecodesAndWindows1252Otherwise) {
    struct Case {
        const char* what;
        std::string stored, text;
    } cases[] = {
        {"ASCII", "docs\\readme.txt", "docs\\readme.txt"},
        {"UTF-8 as both tools write it", "docs\\caf\xC3\xA9.txt", "docs\\caf\xC3\xA9.txt"},
        {"Windows-1252 from an older writer", "docs\\caf\xE9.txt", "docs\\caf\xC3\xA9.txt"},
        {"the code page's additions", "\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},
        {"one stray byte makes the whole name Windows-1252", "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},
        {"an encoded surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"Cyrillic UTF-8", "\xD0\x9F", "\xD0\x9F"},
    };
    // In the stray byte case C3 A9 alone would be one é, but the E9 after it fails to decode, so
    // the three bytes become three characters, each two bytes long in UTF-8.
    for (const auto& c : cases) EXPECT_EQ(StoredNameText(c.stored), c.text) << c.what;
}

}  // namespace stowix
