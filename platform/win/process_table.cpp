// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The parts of the process table that are the same on every host; starting
// and watching a program is the host's (posix/programs.cpp, win32/programs.cpp).
#include "platform/win/programs.h"

namespace stowix {

HINSTANCE TProcessTable::WinExec(const char* cmdLine, uint16_t cmdShow) { return WinExec(cmdLine, cmdShow, {}); }

int TProcessTable::ExitStatus(HINSTANCE instance) const {
    for (const auto& s : started_)
        if (s.Instance == instance) return s.Running ? -1 : s.Status;
    return -1;
}

}  // namespace stowix
