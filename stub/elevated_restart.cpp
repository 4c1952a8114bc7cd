// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// A setup program whose manifest requires an administrator does not start
// from a run without one (Windows' ERROR_ELEVATION_REQUIRED). Starting only
// the setup program elevated would not do: it would get neither the run's
// environment (TMP, TEMP, USER_PWD, SETUP_SOURCE) nor, when another account
// gives the consent, the private folder, which only this run's owner may
// open. So the stub removes its private folder and starts its own file
// again as an administrator, with its own arguments: the elevated copy
// makes its own folder, expands the payload and runs the setup program,
// and this copy waits for it and passes its status on.
//
// An installer packed with `stowix pack --elevate` runs elevated from the
// start, and a run that already is never starts itself again.

#include "platform/dos/dos_path.h"
#include "platform/vcl/application.h"
#include "platform/win/clock.h"
#include "stub/form1.h"

namespace stowix {

bool TForm1::ElevationWouldHelp() const {
    return s_.Processes.LastRefusal() == TStartRefusal::ElevationRequired && s_.RunsElevated && !s_.RunsElevated();
}

uint16_t TForm1::RestartElevated() {
    // The folder is this copy's and of no use to the other, --keep or not.
    // A --target folder is the caller's: it was empty (or made) before this
    // run, so it is emptied again and stays for the elevated copy, which
    // takes only an empty one.
    if (s_.Target.empty()) {
        s_.Keep = false;
        DeleteTempFiles();
        RemoveRunFolder();
    } else if (s_.HasRunFolder()) {
        (void)s_.RunFolder.RemoveContents();
        s_.RunFolder = THeldFolder();
    }
    // The window stays while Windows asks for the consent (a refusal's box
    // belongs to it); the elevated copy then shows its own.
    const HINSTANCE handle = s_.Processes.StartElevated(DosToHostPath(s_.ModuleFileName), s_.OwnArguments);
    if (handle < 32) {
        s_.Cause = s_.Processes.FailureCause() +
                   " (the setup program needs an administrator; an installer packed with 'stowix pack --elevate' "
                   "asks for one before it starts)";
        return handle;
    }
    Application().Backend().HideForm(*this);
    s_.Launched = true;
    while (s_.Processes.GetModuleUsage(handle) != 0) {
        Application().ProcessMessages();
        YieldBriefly();
    }
    s_.ExitStatus = s_.Processes.ExitStatus(handle);
    return 32;
}

}  // namespace stowix
