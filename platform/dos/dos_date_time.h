// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The packed MS-DOS date and time: low word the time (bits 0-4 seconds / 2,
// bits 5-10 minutes, bits 11-15 hours), high word the date (bits 0-4 day,
// bits 5-8 month, bits 9-15 years since 1980). Two-second resolution, local
// time.

#include <cstdint>
#include <ctime>

namespace stowix {

struct TDosDateTime {
    uint32_t Packed = 0;

    static TDosDateTime FromParts(int year, int month, int day, int hour, int minute, int second);
    // The local time of a host time stamp (utc: the universal time, which
    // depends on no time zone); years before 1980 clamp to 1980-01-01
    // 00:00:00 and after 2107 to 2107-12-31 23:59:58, and clamped says so.
    static TDosDateTime FromUnixTime(std::time_t t);
    static TDosDateTime FromUnixTime(std::time_t t, bool utc, bool& clamped);
    // The host time stamp (local time) of this value; -1 when the fields do
    // not form a date.
    std::time_t ToUnixTime() const;

    int Year() const { return 1980 + static_cast<int>((Packed >> 25) & 0x7F); }
    int Month() const { return static_cast<int>((Packed >> 21) & 0x0F); }
    int Day() const { return static_cast<int>((Packed >> 16) & 0x1F); }
    int Hour() const { return static_cast<int>((Packed >> 11) & 0x1F); }
    int Minute() const { return static_cast<int>((Packed >> 5) & 0x3F); }
    int Second() const { return static_cast<int>((Packed & 0x1F) * 2); }

    friend bool operator==(TDosDateTime a, TDosDateTime b) { return a.Packed == b.Packed; }
};

}  // namespace stowix
