// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/programs.h"

#include <string>

#include "platform/dos/dos_path.h"
#include "platform/dos/win32/win_error.h"
#include "platform/rtl/win32/wide_text.h"
#include "platform/win/win32/system_calls.h"

namespace stowix {

namespace {
// Folds the system's codes into WinExec's few results. Codes without a case of their own, such as
// kElevationRequired, end as NotExecutable, so that one can be told apart only through
// lastRefusal_.
HINSTANCE ErrorOf(uint32_t winError) {
    switch (winError) {
    case win32::kFileNotFound: return winexec_error::FileNotFound;
    case win32::kPathNotFound:
    case win32::kInvalidName: return winexec_error::PathNotFound;
    case win32::kAccessDenied:
    case win32::kCancelled: return winexec_error::AccessDenied;
    case win32::kNotEnoughMemory:
    case win32::kOutOfMemory: return winexec_error::NotEnoughMemory;
    case win32::kBadExeFormat:
    default: return winexec_error::NotExecutable;
    }
}

// One word of a command line, written so that the C run-time's parsing (and
// CommandLineToArgvW) gives it back exactly: quoted when empty or holding a
// blank, tab or quote; backslashes are doubled where a quote follows them.
void AppendQuoted(std::wstring& line, const std::wstring& word) {
    if (!line.empty()) line.push_back(L' ');
    // Backslashes need no care here: they are literal unless a quote follows them.
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += word;
        return;
    }
    line.push_back(L'"');
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // The run of backslashes is written only once the next character is known. One backslash
        // before a quote becomes 1 * 2 + 1 = 3, two for itself and one to escape the quote; before
        // a letter it stays one.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line.push_back(c);
    }
    line.append(backslashes * 2, L'\\');
    line.push_back(L'"');
}
}  // namespace

std::string CurrentDirectory() {
    return Utf8FromWide(win32::CurrentFolder());
}

// Closing a handle does not end its program, so programs still running go on. Entries that
// GetModuleUsage has seen end hold 0, which CloseProcess skips.
TProcessTable::~TProcessTable() {
    for (auto& s : started_) win32::CloseProcess(s.Process);
}

HINSTANCE TProcessTable::WinExec(const char* cmdLine, uint16_t /*cmdShow*/, const TProgramStart& start) {
    // Both are reset first, so that they describe this start and not an earlier one.
    failureCause_.clear();
    lastRefusal_ = TStartRefusal::None;
    if (cmdLine == nullptr || *cmdLine == '\0') return winexec_error::FileNotFound;
    // The hook can refuse a start before the system is asked; its second argument is false here
    // and true in StartElevated.
    if (InjectRefusal)
        if (const TStartRefusal r = InjectRefusal(DosToHostPath(cmdLine), false); r != TStartRefusal::None)
            return Refuse(DosToHostPath(cmdLine), r);
    const std::wstring path = WidePath(DosToHostPath(cmdLine));
    // The system's own text for a start that failed, with the path.
    const auto failed = [&](uint32_t error) {
        failureCause_ = DosToHostPath(cmdLine) + ": " + WinErrorText(error);
        if (error == win32::kElevationRequired) lastRefusal_ = TStartRefusal::ElevationRequired;
        return ErrorOf(error);
    };
    const win32::TAttributes a = win32::Attributes(path);
    if (!a.Ok) return failed(a.Error);
    // A folder has attributes as well, so the check above lets it through.
    if (win32::IsDirectoryAttribute(a.Attributes)) return winexec_error::AccessDenied;
    // The instance is a running number, not a system handle. Stopping at 65535 keeps next_++ from
    // wrapping round to numbers already given out.
    if (next_ == UINT16_MAX) return winexec_error::NotEnoughMemory;
    // argv[0] is the path, quoted (a Windows path holds no quote); every
    // argument is handed over as one word.
    std::wstring line = L"\"" + WideFromUtf8(DosToHostPath(cmdLine)) + L"\"";
    for (const auto& arg : start.Arguments) AppendQuoted(line, WideFromUtf8(arg));
    std::vector<std::wstring> environment;
    for (const auto& e : start.Environment) environment.push_back(WideFromUtf8(e));
    const win32::TStarted started =
        win32::StartProgram(path, line, environment, WideFromUtf8(start.WorkingDirectory));
    if (started.Process == 0) return failed(started.Error);
    // The table now owns the process handle. The status stays -1 until GetModuleUsage sees the
    // program end.
    started_.push_back({next_, started.Process, true, -1});
    return next_++;
}

// Polls without waiting: 1 while the program runs, 0 once it has ended or when the instance is
// unknown. The exit status is recorded only here, so a caller must poll until 0 before it asks for
// the status, as RestartElevated does.
int16_t TProcessTable::GetModuleUsage(HINSTANCE instance) {
    for (auto& s : started_) {
        if (s.Instance != instance) continue;
        if (!s.Running) return 0;
        if (win32::StillRunning(s.Process)) return 1;
        s.Running = false;
        // The exit code has to be read before the handle is closed; the 0 set afterwards keeps the
        // destructor from closing it again.
        s.Status = static_cast<int>(win32::ExitCodeOf(s.Process));
        win32::CloseProcess(s.Process);
        s.Process = 0;
        return 0;
    }
    return 0;
}

bool ProcessIsElevated() { return win32::TokenIsElevated(); }

HINSTANCE TProcessTable::StartElevated(const std::string& hostPath, const std::vector<std::string>& arguments) {
    failureCause_.clear();
    lastRefusal_ = TStartRefusal::None;
    if (hostPath.empty()) return winexec_error::FileNotFound;
    if (InjectRefusal)
        if (const TStartRefusal r = InjectRefusal(hostPath, true); r != TStartRefusal::None) return Refuse(hostPath, r);
    if (next_ == UINT16_MAX) return winexec_error::NotEnoughMemory;
    // Unlike the line built in WinExec, this one leaves out the program's path, which the shell is
    // given separately.
    std::wstring parameters;
    for (const auto& arg : arguments) AppendQuoted(parameters, WideFromUtf8(arg));
    const win32::TStarted started = win32::StartElevated(WideFromUtf8(hostPath), parameters, win32::CurrentFolder());
    if (started.Process == 0) {
        // A refused consent takes the same way as an injected one, so lastRefusal_ is set and the
        // result is AccessDenied.
        if (started.Error == win32::kCancelled) return Refuse(hostPath, TStartRefusal::ConsentRefused);
        failureCause_ = hostPath + ": " + WinErrorText(started.Error);
        return ErrorOf(started.Error);
    }
    started_.push_back({next_, started.Process, true, -1});
    return next_++;
}

// Any refusal other than ElevationRequired is reported as kCancelled. The result is NotExecutable
// for the first and AccessDenied for the others.
HINSTANCE TProcessTable::Refuse(const std::string& hostPath, TStartRefusal refusal) {
    lastRefusal_ = refusal;
    const uint32_t error = refusal == TStartRefusal::ElevationRequired ? win32::kElevationRequired : win32::kCancelled;
    failureCause_ = hostPath + ": " + WinErrorText(error);
    return ErrorOf(error);
}

}  // namespace stowix
