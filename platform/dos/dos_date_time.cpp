// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/dos_date_time.h"

namespace stowix {

// Packs calendar fields into one 32-bit value and converts it from and to host time stamps.
// FromParts checks no range; FromUnixTime therefore clamps the year before calling it, and
// ToUnixTime validates the fields it reads back.
TDosDateTime TDosDateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    uint32_t date = (static_cast<uint32_t>(year - 1980) << 9) | (static_cast<uint32_t>(month) << 5) |
                    static_cast<uint32_t>(day);
    uint32_t time = (static_cast<uint32_t>(hour) << 11) | (static_cast<uint32_t>(minute) << 5) |
                    static_cast<uint32_t>(second / 2);
    return TDosDateTime{(date << 16) | time};
}

TDosDateTime TDosDateTime::FromUnixTime(std::time_t t) {
    bool clamped = false;
    return FromUnixTime(t, false, clamped);
}

TDosDateTime TDosDateTime::FromUnixTime(std::time_t t, bool utc, bool& clamped) {
    std::tm tm{};
#ifdef _WIN32
    const bool converted = (utc ? gmtime_s(&tm, &t) : localtime_s(&tm, &t)) == 0;
#else
    const bool converted = (utc ? gmtime_r(&t, &tm) : localtime_r(&t, &tm)) != nullptr;
#endif
    // tm_year counts from 1900, and the seven year bits end at 1980 + 127 = 2107. A failed
    // conversion counts as clamped too.
    clamped = !converted || tm.tm_year + 1900 < 1980 || tm.tm_year + 1900 > 2107;
    if (!converted || tm.tm_year + 1900 < 1980) return FromParts(1980, 1, 1, 0, 0, 0);
    if (tm.tm_year + 1900 > 2107) return FromParts(2107, 12, 31, 23, 59, 58);
    return FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::time_t TDosDateTime::ToUnixTime() const {
    // A packed 0 has month 0 and day 0 and gives -1; mktime would normalise it into a date.
    if (Month() < 1 || Month() > 12 || Day() < 1 || Hour() > 23 || Minute() > 59 || Second() > 59) return -1;
    std::tm tm{};
    tm.tm_year = Year() - 1900;
    tm.tm_mon = Month() - 1;
    tm.tm_mday = Day();
    tm.tm_hour = Hour();
    tm.tm_min = Minute();
    tm.tm_sec = Second();
    // Lets mktime work out whether daylight saving time applied.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace stowix
