// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The stub's working state: everything the handlers share, plus the few
// platform services they use, which tests replace. main owns the one
// instance for the life of the program; the main window refers to it.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/disk_free.h"
#include "platform/dos/held_folder.h"
#include "platform/rtl/short_string.h"
#include "platform/rtl/ticks.h"
#include "platform/win/clock.h"
#include "platform/win/environment.h"
#include "platform/win/programs.h"
#include "stub/exit_status.h"
#include "payload/payload_seal.h"

namespace stowix {

class TStream;

struct TStubState {
    TStubState(TEnvironmentBlock environment, std::string moduleFileName)
        : Environment(std::move(environment)), ModuleFileName(std::move(moduleFileName)) {}
    // The state of the running program: its environment, its own file, the
    // system's clock and its 32-bit interface; STOWIX_NO_PAUSE=1 in the
    // environment drops the pause before the launch (for the dialog's tests;
    // --yes drops it anyway).
    static TStubState ForThisProgram();

    // The directory where the run makes its private folder, a host path:
    // --tmpdir's (TmpDir below) or else the one FindTempDir finds, decided
    // by FormCreate alone.
    std::string TempBase;
    // The private folder (or --target's), held by its descriptor and the
    // working directory while the run goes on: every name the run uses is
    // relative to it, so no path outside is read again. Its HostPath is for
    // messages and the setup program; closed, with an empty path, until it
    // is made and again once it is removed.
    stowix::THeldFolder RunFolder;
    bool HasRunFolder() const { return !RunFolder.HostPath().empty(); }
    std::array<ShortString, 11> ConfigText;  // 1 to 10; 0 unused
    int32_t BlobStart = 0;
    int32_t Blob1Size = 0;
    int32_t Blob2Size = 0;
    int32_t Blob1Copied = 0;  // also the expansion count after the copy
    int32_t Blob2Copied = 0;

    TEnvironmentBlock Environment;
    std::string ModuleFileName;  // DOS path of the program's own file, of any length
    TProcessTable Processes;
    std::function<bool()> Offers32BitInterface;
    std::function<TTimeOfDay()> TimeOfDay = GetTimeOfDay;
    // The millisecond tick count and the short wait between the pause's
    // passes: the pause measures real time with them.
    std::function<uint32_t()> TickCount = GetTickCount;
    std::function<void()> Yield = YieldBriefly;
    bool SkipPause = false;

    // Settings from the command line.
    bool Keep = false;                         // --keep: the private folder stays
    bool NoExec = false;                       // --noexec: expand, start nothing, keep the folder
    std::string Target;                        // --target DIR (host path, absolute): expand and run there
    std::string TmpDir;                        // --tmpdir DIR (host path, checked to be a folder)
    std::vector<std::string> SetupArguments;   // -- ARG...: the setup program's arguments
    std::string CallerDirectory;               // passed on in USER_PWD
    std::vector<std::string> OwnArguments;     // the stub's own, for a start of itself as an administrator

    // Services the run asks, which tests replace.
    std::function<payload::SealCheck(TStream&)> SealOf = payload::CheckSeal;
    std::function<int64_t(const ShortString&)> FreeSpaceOf = DosDiskFreeOfPath;  // -1: unknown
    // Whether the run has an administrator's rights: a setup program that
    // asks for them then cannot be helped by starting the stub again.
    std::function<bool()> RunsElevated = ProcessIsElevated;

    // The outcome: the exit status so far, and whether the setup program ran.
    int ExitStatus = exit_status::Cancelled;
    bool Launched = false;
    std::string PayloadUnreadable;  // the system's reason when the program's own file cannot be opened
    std::string PayloadProblem;  // why the program's own file carries no payload; empty when it does
    // What happened, in the host's words, recorded where a step fails: the
    // next error box shows it below its text and clears it.
    std::string Cause;
};

}  // namespace stowix
