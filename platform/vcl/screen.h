// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The screen: the program-wide mouse cursor.

#include <cstdint>

namespace stowix {

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crHourGlass = -11;

class TBackend;

class TScreen {
public:
    explicit TScreen(TBackend& backend) : backend_(backend) {}
    TCursor Cursor() const { return cursor_; }
    // Changes the cursor over every window of the program at once.
    void SetCursor(TCursor c);

private:
    TBackend& backend_;
    TCursor cursor_ = crDefault;
};

}  // namespace stowix
