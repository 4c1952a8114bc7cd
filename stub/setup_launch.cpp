// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// After the expansion: the pause, the choice of the setup program, its
// start, the wait for its end, and the clean-up on every way out.

#include <string>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"
#include "platform/rtl/ticks.h"
#include "platform/vcl/application.h"
#include "platform/vcl/message_box.h"
#include "platform/win/clock.h"
#include "stub/form1.h"

namespace stowix {

namespace {
constexpr int32_t kSecondsPerDay = 86400;

int32_t SecondsOfDay(const TTimeOfDay& t) { return t.Hour * 3600 + t.Minute * 60 + t.Second; }
}  // namespace

void TForm1::LaunchSetup() {
    Pause(2);
    EndRunIfClosed();
    Application().Screen().SetCursor(crDefault);
    ShortString program = InRunFolder("\\oxa_s16.exe");
    if (s_.Offers32BitInterface && s_.Offers32BitInterface()) {
        if (DosFileExists(InRunFolder("\\oxa_s32.exe"))) program = InRunFolder("\\oxa_s32.exe");
    } else {
        if (!DosFileExists(InRunFolder("\\oxa_s16.exe"))) {
            Application().MessageBox(s_.ConfigText[3].view(), "Setup", MB_OK);
            program = InRunFolder("\\oxa_s32.exe");
        }
    }
    EndRunIfClosed();
    uint16_t code = LaunchAndWait(program, SW_SHOW);
    if (code < 32 && ElevationWouldHelp()) code = RestartElevated();
    if (code < 32) ErrorBox((s_.ConfigText[7] + std::to_string(code)).view(), "Setup", MB_OK | MB_ICONEXCLAMATION);
    DeleteTempFiles();
    Application().Terminate();
}

// Returns once the clock has advanced by more than `seconds` whole seconds,
// and at least that many seconds have really passed. The tick count keeps
// the real time: a clock that is set back (a daylight-saving or NTP step)
// or jumps ahead cannot end the pause early, and one that stands still
// cannot hold it beyond a second more than its length. The seconds of the
// day start again at midnight, so the clock's advance is taken modulo one
// day.
void TForm1::Pause(int16_t seconds) {
    if (s_.SkipPause) return;
    const int32_t start = SecondsOfDay(s_.TimeOfDay());
    const uint32_t startTicks = s_.TickCount();
    const uint32_t leastTicks = static_cast<uint32_t>(seconds) * 1000u;
    const uint32_t mostTicks = leastTicks + 1000u;
    for (;;) {
        Application().ProcessMessages();
        if (Application().Terminated()) return;  // closed: the run ends
        const int32_t now = SecondsOfDay(s_.TimeOfDay());
        const int32_t passed = ((now - start) % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
        const uint32_t ticks = s_.TickCount() - startTicks;   // wraps after 49 days, as the count does
        // The count is in whole milliseconds: one more than the length
        // makes sure that the length has really passed.
        if (ticks > mostTicks || (ticks > leastTicks && passed > seconds)) return;
        s_.Yield();
    }
}

// Starts the program and waits until it has ended. A close request while it
// runs does not end the wait: the setup program may still use the files that
// the clean-up after the wait removes, so the window goes out of sight and
// the wait goes on.
//
// The program gets the private folder as its working directory and in TMP
// and TEMP, the caller's directory in USER_PWD, the installer file's own
// folder in SETUP_SOURCE, and the arguments given
// behind "--", each as it is. While it runs it has the terminal to itself.
uint16_t TForm1::LaunchAndWait(const ShortString& path, uint16_t showMode) {
    const std::string commandLine = path.str();
    TProgramStart start;
    start.Arguments = s_.SetupArguments;
    std::vector<std::pair<std::string, std::string>> vars = {{"TMP", s_.RunFolder.HostPath()}, {"TEMP", s_.RunFolder.HostPath()}};
    if (!s_.CallerDirectory.empty()) vars.emplace_back("USER_PWD", s_.CallerDirectory);
    // The folder the installer file is in, for files shipped beside it.
    std::string source = DosToHostPath(DosDirectoryPart(s_.ModuleFileName));
    while (source.size() > 1 && (source.back() == '/' || source.back() == '\\')) source.pop_back();
    if (!source.empty()) vars.emplace_back("SETUP_SOURCE", source);
    start.Environment = WithVariables(s_.Environment.Entries(), vars);
    // The working directory is the folder held (the name is relative): the
    // program starts as .\\NAME from the folder that was checked.

    Application().Backend().LendTerminal(true);
    const HINSTANCE handle = s_.Processes.WinExec(commandLine.c_str(), showMode, start);
    if (handle < 32) {
        s_.Cause = s_.Processes.FailureCause();
        Application().Backend().LendTerminal(false);
        return handle;
    }
    s_.Launched = true;
    bool hidden = false;
    for (;;) {
        Application().ProcessMessages();
        if (Application().Terminated() && !hidden) {
            Application().Backend().HideForm(*this);
            hidden = true;
        }
        if (s_.Processes.GetModuleUsage(handle) == 0) break;
        YieldBriefly();
    }
    Application().Backend().LendTerminal(false);
    s_.ExitStatus = s_.Processes.ExitStatus(handle);
    return 32;
}

void TForm1::Button2Click(TComponent&) {
    if (s_.HasRunFolder()) DosDeleteFile(InRunFolder("\\oxasetup.bat"));
    Application().Terminate();
}

// On every way out: the copied archive, then the private folder whole.
void TForm1::FormDestroy(TComponent&) {
    if (!s_.HasRunFolder() || s_.Keep) return;
    DosDeleteFile(InRunFolder("\\oxa.dat"));
    RemoveRunFolder();
}

}  // namespace stowix
