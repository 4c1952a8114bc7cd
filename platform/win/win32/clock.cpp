// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/clock.h"

#include <windows.h>

namespace stowix {

TTimeOfDay GetTimeOfDay() {
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    return {local.wHour, local.wMinute, local.wSecond};
}

void YieldBriefly() { ::Sleep(5); }

}  // namespace stowix
