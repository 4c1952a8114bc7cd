// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Text helpers the backends share: the code page conversion, mnemonics,
// message box button sets, wrapping, ISO 8859-1 look-alikes.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/cp1252.h"
#include "platform/vcl/latin1_lookalike.h"
#include "platform/vcl/licence_text.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/mnemonic.h"
#include "platform/rtl/text_wrap.h"

namespace stowix {

TEST(Cp1252, ConvertsEachByteToItsCharacter) {
    struct Case {
        std::string In, Utf8;
    };
    const Case cases[] = {
        {"Setup 1.0 (c)", "Setup 1.0 (c)"},
        {"\x80", "\xE2\x82\xAC"},                  // euro sign
        {"\xE9", "\xC3\xA9"},                      // e acute
        {"\x9F", "\xC5\xB8"},                      // Y diaeresis
        {"\x8A\x9A", "\xC5\xA0\xC5\xA1"},          // S/s caron
        {"\x85", "\xE2\x80\xA6"},                  // ellipsis
        {"\x99", "\xE2\x84\xA2"},                  // trade mark
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},          // Latin-1 range unchanged in value
        {"\x81\x9D", "\xC2\x81\xC2\x9D"},          // unassigned: the C1 control of that value
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp1252ToUtf8(c.In), c.Utf8) << c.In;
}

TEST(Cp1252, EveryByteGivesValidUtf8OfItsCodePoint) {
    for (int b = 0; b < 256; ++b) {
        const char32_t u = Cp1252ToUnicode(static_cast<unsigned char>(b));
        const std::string s = Cp1252ToUtf8(std::string(1, static_cast<char>(b)));
        const std::size_t want = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        EXPECT_EQ(s.size(), want) << b;
    }
}

TEST(Mnemonic, SplitsCaptions) {
    struct Case {
        std::string Caption, Text;
        std::size_t Index;
        char Key;
    };
    const Case cases[] = {
        {"O&k", "Ok", 1, 'k'},
        {"Can&cel", "Cancel", 3, 'c'},
        {"&Yes", "Yes", 0, 'Y'},
        {"Abbr", "Abbr", std::string::npos, 0},
        {"Save && quit", "Save & quit", std::string::npos, 0},
        {"&&&x", "&x", 1, 'x'},
        {"end&", "end&", std::string::npos, 0},
        {"&a&b", "ab", 0, 'a'},
        {"", "", std::string::npos, 0},
    };
    for (const auto& c : cases) {
        const TMnemonicText m = SplitMnemonic(c.Caption);
        EXPECT_EQ(m.Text, c.Text) << c.Caption;
        EXPECT_EQ(m.Index, c.Index) << c.Caption;
        EXPECT_EQ(m.Key, c.Key) << c.Caption;
    }
    EXPECT_TRUE(IsMnemonic("O&k", 'K'));
    EXPECT_TRUE(IsMnemonic("O&k", 'k'));
    EXPECT_FALSE(IsMnemonic("O&k", 'o'));
    EXPECT_FALSE(IsMnemonic("Abbr", 'a'));
}

TEST(MessageBoxFlags, ButtonsDefaultsAndCloseAnswers) {
    struct Case {
        uint32_t Flags;
        std::vector<int> Ids;
        int DefaultId, CloseId;
        TMsgIcon Icon;
    };
    const Case cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK, TMsgIcon::None},
        {0x30, {IDOK}, IDOK, IDOK, TMsgIcon::Exclamation},
        {MB_OKCANCEL | MB_ICONSTOP, {IDOK, IDCANCEL}, IDOK, IDCANCEL, TMsgIcon::Stop},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {IDYES, IDNO}, IDNO, IDNO, TMsgIcon::Question},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL, TMsgIcon::None},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, IDIGNORE, TMsgIcon::None},
        {MB_RETRYCANCEL | MB_ICONINFORMATION, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL, TMsgIcon::Information},
        {MB_OK | MB_DEFBUTTON3, {IDOK}, IDOK, IDOK, TMsgIcon::None},  // no third button: the first
        {0x0F, {IDOK}, IDOK, IDOK, TMsgIcon::None},                   // unknown set: OK
    };
    for (const auto& c : cases) {
        std::vector<int> ids;
        for (const auto& b : MessageBoxButtons(c.Flags)) ids.push_back(b.Id);
        EXPECT_EQ(ids, c.Ids) << c.Flags;
        EXPECT_EQ(MessageBoxButtons(c.Flags)[MessageBoxDefault(c.Flags)].Id, c.DefaultId) << c.Flags;
        EXPECT_EQ(MessageBoxCloseAnswer(c.Flags), c.CloseId) << c.Flags;
        EXPECT_EQ(MessageBoxIcon(c.Flags), c.Icon) << c.Flags;
    }
}

// Widths of a fixed-pitch font of 6 pixels a character, for the wrapping.
int Fixed6(std::string_view s) { return int(s.size()) * 6; }

TEST(WrapText, BreaksAtSpacesWithinTheWidth) {
    struct Case {
        std::string Text;
        int Width;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {"", 60, {}},
        {"short", 60, {"short"}},
        {"exactly ten", 66, {"exactly ten"}},                              // 66 pixels fit 66
        {"one two three four", 60, {"one two", "three four"}},
        {"one two   three", 42, {"one two", "three"}},                     // spaces at a break dropped
        {"abcdefghijkl mn", 30, {"abcde", "fghij", "kl mn"}},              // a word wider than the line
        {"first\nsecond line", 600, {"first", "second line"}},
        {"crlf\r\nend\n", 600, {"crlf", "end"}},
        {"a\n\nb", 600, {"a", "", "b"}},                                   // an empty paragraph stays
        {"x y", 1, {"x", "y"}},                                            // at least one character a line
    };
    for (const auto& c : cases) EXPECT_EQ(WrapText(c.Text, c.Width, Fixed6), c.Lines) << c.Text << " at " << c.Width;
}

TEST(WrapText, NoLineIsWiderThanTheWidthUnlessItIsOneCharacter) {
    const std::string text =
        "This installer prepares the temporary files that the setup program needs, checks each of them "
        "against its checksum, and then starts the setup program. Averyveryverylongwordwithoutanyspaceinit.";
    for (int width : {1, 7, 30, 61, 245}) {
        std::string joined;
        for (const std::string& line : WrapText(text, width, Fixed6)) {
            EXPECT_TRUE(Fixed6(line) <= width || line.size() == 1) << line << " at " << width;
            EXPECT_FALSE(line.empty());
            joined += line;
        }
        std::string noSpaces;
        for (char ch : text)
            if (ch != ' ') noSpaces += ch;
        std::string joinedNoSpaces;
        for (char ch : joined)
            if (ch != ' ') joinedNoSpaces += ch;
        EXPECT_EQ(joinedNoSpaces, noSpaces) << "at " << width;  // nothing lost, nothing added
    }
}

TEST(Latin1LookAlike, KeepsLatin1AndReplacesTheAdditions) {
    struct Case {
        std::string In, Out;
    };
    const Case cases[] = {
        {"Setup 1.0 caf\xE9 \xA9", "Setup 1.0 caf\xE9 \xA9"},   // ISO 8859-1 unchanged
        {"\x80 5", "E 5"},                                    // euro sign
        {"\x93quoted\x94 \x91it\x92s\x92", "\"quoted\" 'it's'"},  // curly quotes
        {"a\x96" "b\x97" "c", "a-b-c"},                       // en and em dash
        {"wait\x85", "wait..."},                              // ellipsis
        {"\x99 \x8C\x9C \x8A\x9A \x8E\x9E \x9F", "TM OEoe Ss Zz Y"},
        {"\x95 \x8B\x9B \x86\x87 \x89 \x88\x98 \x82\x84 \x83", "\xB7 <> ++ % ^~ ,\" f"},
        {"\x81\x8D\x8F\x90\x9D", "?????"},                    // unassigned
        {std::string("a\0b\tc\x7F", 6), "a?b?c?"},            // control characters
    };
    for (const auto& c : cases) EXPECT_EQ(Cp1252ToLatin1LookAlike(c.In), c.Out) << c.In;
}

TEST(Latin1LookAlike, EveryByteBecomesPrintableLatin1) {
    for (int b = 0; b < 256; ++b) {
        const std::string out = Cp1252ToLatin1LookAlike(std::string(1, char(b)));
        ASSERT_FALSE(out.empty()) << b;
        for (char ch : out) {
            const auto u = static_cast<unsigned char>(ch);
            EXPECT_TRUE((u >= 0x20 && u < 0x7F) || u >= 0xA0) << b;
        }
    }
}

}  // namespace stowix

namespace stowix {

// The licence is outside input: nothing of it that could drive a terminal
// or confuse a control survives the cleaning, and what is text stays.
TEST(LicenceText, CleaningLeavesNoControlButTheLineEnd) {
    struct Case {
        std::string In, Out;
    };
    const Case cases[] = {
        {"plain text\n", "plain text\n"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // kept as it is
        {"\xEF\xBB\xBFtext", "text"},                                 // a byte order mark in front
        {"a\r\nb\rc\fd\ve", "a\nb\nc\nd\ne"},                          // every line end is "\n"
        {"ab\tc\n\td", "ab      c\n        d"},                         // tabs to multiples of 8
        {"\x1B[2J\x1B]0;title\x07", "?[2J?]0;title?"},                // ESC and BEL
        {"\xC2\x9B" "31m \xC2\x85 \x7F", "?31m ? ?"},                  // CSI and NEL as C1, DEL
        {"\xFF\xC3 \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80",          // not UTF-8, overlong, surrogate, too high
         "\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string("a\0b", 3), "a?b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(CleanLicenceText(c.In), c.Out);
    }
    // Every byte value in every position: only "\n" below 0x20.
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b), all += "x";
    for (char ch : CleanLicenceText(all)) {
        const auto u = static_cast<unsigned char>(ch);
        EXPECT_TRUE(u >= 0x20 || u == '\n') << int(u);
        EXPECT_NE(u, 0x7F);
    }
}

TEST(LicenceText, WrapsAtSpacesKeepsIndentationAndNeverSplitsACharacter) {
    const auto columns = [](std::string_view s) { return LicenceColumns(s); };
    EXPECT_EQ(WrapLicenceText("one two three four", 9, columns),
              (std::vector<std::string>{"one two", "three", "four"}));
    EXPECT_EQ(WrapLicenceText("  indented text here\n\nnext", 12, columns),
              (std::vector<std::string>{"  indented", "text here", "", "next"}));
    // A word wider than the line breaks between characters, each of them
    // whole (two bytes each here).
    const auto lines = WrapLicenceText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2, columns);
    EXPECT_EQ(lines, (std::vector<std::string>{"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", "\xC3\xA9"}));
    // Characters that take no width cannot make one line of a whole text.
    const std::string wide(100000, 'x');
    const auto none = WrapLicenceText(wide, 10, [](std::string_view) { return 0; });
    ASSERT_FALSE(none.empty());
    for (const auto& l : none) EXPECT_LE(l.size(), kMaxLicenceLineBytes);
}

}  // namespace stowix
