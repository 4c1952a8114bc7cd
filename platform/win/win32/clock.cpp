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
