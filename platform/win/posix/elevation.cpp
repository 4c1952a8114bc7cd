// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// An administrator's start where there is no consent to ask for: the
// program starts as WinExec starts it, and refusals come only from a test
// that stands in for the system.
#include <unistd.h>

#include "platform/win/programs.h"

namespace stowix {

bool ProcessIsElevated() { return ::geteuid() == 0; }

HINSTANCE TProcessTable::StartElevated(const std::string& hostPath, const std::vector<std::string>& arguments) {
    failureCause_.clear();
    lastRefusal_ = TStartRefusal::None;
    if (hostPath.empty()) return winexec_error::FileNotFound;
    if (InjectRefusal)
        if (const TStartRefusal r = InjectRefusal(hostPath, true); r != TStartRefusal::None) return Refuse(hostPath, r);
    TProgramStart start;
    start.Arguments = arguments;
    int err = 0;
    const HINSTANCE result = Start(hostPath, SW_SHOW, start, err);
    if (result < 32 && err != 0) failureCause_ = CauseOf(hostPath, err);
    return result;
}

HINSTANCE TProcessTable::Refuse(const std::string& hostPath, TStartRefusal refusal) {
    lastRefusal_ = refusal;
    if (refusal == TStartRefusal::ElevationRequired) {
        failureCause_ = hostPath + ": the program needs an administrator's rights";
        return winexec_error::NotExecutable;
    }
    failureCause_ = hostPath + ": the administrator's consent was refused";
    return winexec_error::AccessDenied;
}

}  // namespace stowix
