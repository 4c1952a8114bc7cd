// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/clock.h"

#include <time.h>

namespace stowix {

// Reads the clock in whole seconds as local time, and pauses with nanosleep.
TTimeOfDay GetTimeOfDay() {
    time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    return {static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
            static_cast<uint16_t>(local.tm_sec)};
}

void YieldBriefly() {
    // Five million nanoseconds are 5 ms; a caught signal ends the sleep early.
    struct timespec ts {0, 5'000'000};
    ::nanosleep(&ts, nullptr);
}

}  // namespace stowix
