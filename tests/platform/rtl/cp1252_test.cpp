// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The host's UTF-8 brought into the code page, as the stub's cause lines are.

#include <gtest/gtest.h>

#include "platform/rtl/cp1252.h"

namespace stowix {

TEST(Cp1252FromUtf8, KeepsWhatTheCodePageHasAndMarksTheRest) {
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"ASCII", "/tmp/x: No space left", "/tmp/x: No space left"},
        {"Latin-1 and the code page's additions", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
        {"a character the code page lacks", "\xE2\x9C\x93 \xF0\x9F\x98\x80", "? ?"},
        {"bytes that start no valid sequence stay", "a\xE9z\xC3", "a\xE9z\xC3"},
        {"an overlong form is no character", "\xC0\xAF", "\xC0\xAF"},
        {"a sequence cut short", "\xE2\x82", "\xE2\x82"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp1252FromUtf8(c.in), c.out) << c.what;
}

}  // namespace stowix
