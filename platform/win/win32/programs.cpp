#include "platform/win/programs.h"

#include <string>

#include "platform/dos/dos_path.h"
#include "platform/rtl/win32/wide_text.h"
#include "platform/win/win32/system_calls.h"

namespace {
HINSTANCE ErrorOf(uint32_t winError) {
    switch (winError) {
    case win32::kFileNotFound: return winexec_error::FileNotFound;
    case win32::kPathNotFound:
    case win32::kInvalidName: return winexec_error::PathNotFound;
    case win32::kAccessDenied: return winexec_error::AccessDenied;
    case win32::kNotEnoughMemory:
    case win32::kOutOfMemory: return winexec_error::NotEnoughMemory;
    case win32::kBadExeFormat:
    default: return winexec_error::NotExecutable;
    }
}

// The command line of a program started with no arguments: its path, quoted
// so that spaces in it stay part of argv[0].
std::wstring CommandLineOf(const std::wstring& path) { return L"\"" + path + L"\""; }
}  // namespace

TProcessTable::~TProcessTable() {
    for (auto& s : started_) win32::CloseProcess(s.Process);
}

HINSTANCE TProcessTable::WinExec(const char* cmdLine, uint16_t /*cmdShow*/) {
    if (cmdLine == nullptr || *cmdLine == '\0') return winexec_error::FileNotFound;
    const std::wstring path = WideFromCp1252(DosToHostPath(cmdLine));
    const win32::TAttributes a = win32::Attributes(path);
    if (!a.Ok) return ErrorOf(a.Error);
    if (win32::IsDirectoryAttribute(a.Attributes)) return winexec_error::AccessDenied;
    if (next_ == UINT16_MAX) return winexec_error::NotEnoughMemory;
    const win32::TStarted started = win32::StartProgram(path, CommandLineOf(path));
    if (started.Process == 0) return ErrorOf(started.Error);
    started_.push_back({next_, started.Process, true});
    return next_++;
}

int16_t TProcessTable::GetModuleUsage(HINSTANCE instance) {
    for (auto& s : started_) {
        if (s.Instance != instance) continue;
        if (!s.Running) return 0;
        if (win32::StillRunning(s.Process)) return 1;
        s.Running = false;
        win32::CloseProcess(s.Process);
        s.Process = 0;
        return 0;
    }
    return 0;
}
