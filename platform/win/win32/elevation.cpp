// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The shell's start of a program as an administrator, and whether this
// process is one.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "platform/win/win32/system_calls.h"

namespace stowix {

namespace win32 {

namespace {
// The shell may hand a verb to extensions that want COM on the thread.
class TComThread {
public:
    TComThread() : ok_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~TComThread() {
        if (ok_) ::CoUninitialize();
    }
    TComThread(const TComThread&) = delete;
    TComThread& operator=(const TComThread&) = delete;

private:
    bool ok_;
};
}  // namespace

TStarted StartElevated(const std::wstring& path, const std::wstring& parameters, const std::wstring& folder) {
    const TComThread com;
    SHELLEXECUTEINFOW sei{};
    sei.cbSize = sizeof sei;
    // The process handle, no start left to the shell's own thread, no box
    // of the shell's on failure (the caller says what failed).
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    sei.lpVerb = L"runas";
    sei.lpFile = path.c_str();
    sei.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    sei.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    sei.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&sei)) return {0, ::GetLastError()};
    // A program file always gives a process; nothing to wait for is a
    // start that did not happen.
    if (sei.hProcess == nullptr) return {0, ERROR_FILE_NOT_FOUND};
    return {reinterpret_cast<intptr_t>(sei.hProcess), 0};
}

bool TokenIsElevated() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool ok = ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
    ::CloseHandle(token);
    return ok && elevation.TokenIsElevated != 0;
}

}  // namespace win32

}  // namespace stowix
