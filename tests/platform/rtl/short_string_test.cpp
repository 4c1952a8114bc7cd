// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include "platform/rtl/short_string.h"

namespace stowix {

// Checks the 255-byte limit of ShortString on construction, append, concatenation and SetLength,
// where excess is cut silently, and the ASCII-only case folding.
TEST(ShortString, CutsAt255Everywhere) {
    ShortString s(std::string(300, 'x'));
    EXPECT_EQ(s.size(), 255u);
    ShortString t(std::string(250, 'a'));
    t += std::string(10, 'b');
    EXPECT_EQ(t.size(), 255u);
    // 250 bytes leave room for five of the ten b's, which take indexes 250 to 254.
    EXPECT_EQ(t[254], 'b');
    t += 'c';
    EXPECT_EQ(t.size(), 255u);
    EXPECT_EQ((ShortString(std::string(200, 'a')) + std::string(100, 'b')).size(), 255u);
    // A length beyond the limit is clamped to 255, not refused.
    t.SetLength(1000);
    EXPECT_EQ(t.size(), 255u);
}

TEST(ShortString, CaseInsensitiveComparisonFoldsAsciiOnly) {
    EXPECT_TRUE(SameTextAscii("Setup.EXE", "SETUP.exe"));
    EXPECT_FALSE(SameTextAscii("a", "ab"));
    EXPECT_FALSE(SameTextAscii("\xE9", "\xC9"));  // accented letters are not folded
    EXPECT_EQ(UpperCaseAscii("c:\\temp\\\xe9"), "C:\\TEMP\\\xe9");
}

}  // namespace stowix
