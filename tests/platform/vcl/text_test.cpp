// Text helpers every backend shares: the code page conversion, mnemonics,
// message box button sets.

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/cp1252.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/mnemonic.h"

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

}  // namespace stowix
