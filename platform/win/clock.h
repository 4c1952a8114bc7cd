// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The local time of day and a short, processor-friendly wait for polling
// loops.

#include <cstdint>

namespace stowix {

struct TTimeOfDay {
    uint16_t Hour = 0;
    uint16_t Minute = 0;
    uint16_t Second = 0;
};

TTimeOfDay GetTimeOfDay();

// Gives the processor away for a few milliseconds; loops that poll a
// condition call it once per pass.
void YieldBriefly();

}  // namespace stowix
