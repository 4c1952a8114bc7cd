// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/win32/system_calls.h"

#include <windows.h>

#include <cwchar>

namespace stowix {

namespace win32 {

std::vector<std::wstring> EnvironmentEntries() {
    std::vector<std::wstring> entries;
    wchar_t* block = ::GetEnvironmentStringsW();
    if (block == nullptr) return entries;
    // Entries lie end to end, each with its own null, and an empty one ends the block: after "A=1"
    // the step is 3 + 1 characters.
    for (const wchar_t* e = block; *e != L'\0'; e += std::wcslen(e) + 1) entries.emplace_back(e);
    ::FreeEnvironmentStringsW(block);
    return entries;
}

std::wstring TempPath() {
    wchar_t buf[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
    // A result above MAX_PATH is the size the buffer would have needed, not a length, so buf holds
    // no path then.
    if (n == 0 || n > MAX_PATH) return L"C:\\TEMP";
    std::wstring path(buf, n);
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

std::wstring ModuleFileName() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        // A cut-off path returns the full buffer size, so only a smaller n is a whole path;
        // otherwise the buffer grows from 260 to 520 and so on.
        if (n < buf.size()) {
            buf.resize(n);
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

bool KernelExports(const char* procName) {
    // This takes no reference on the module, so there is nothing to release.
    HMODULE kernel = ::GetModuleHandleW(L"KERNEL32");
    return kernel != nullptr && ::GetProcAddress(kernel, procName) != nullptr;
}

TAttributes Attributes(const std::wstring& path) {
    const DWORD a = ::GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return {false, 0, ::GetLastError()};
    return {true, a, 0};
}

bool IsDirectoryAttribute(uint32_t attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

TStarted StartProgram(const std::wstring& path, const std::wstring& commandLine,
                      const std::vector<std::wstring>& environment, const std::wstring& folder) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring line = commandLine;  // CreateProcessW may write into it
    std::wstring block;
    for (const auto& e : environment) {
        block += e;
        block.push_back(L'\0');
    }
    // A second null ends the block.
    block.push_back(L'\0');
    // The path is passed on its own, so the system neither searches for the program nor takes its
    // name from the line. A null environment or folder means this process's own.
    if (!::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                          environment.empty() ? nullptr : block.data(), folder.empty() ? nullptr : folder.c_str(), &si,
                          &pi))
        return {0, ::GetLastError()};
    ::CloseHandle(pi.hThread);
    // The caller owns this handle and gives it back through CloseProcess.
    return {reinterpret_cast<intptr_t>(pi.hProcess), 0};
}

bool StillRunning(intptr_t process) {
    // A zero timeout only asks. The exit code would not do, since a program may itself end with
    // 259, the value that means still active.
    return ::WaitForSingleObject(reinterpret_cast<HANDLE>(process), 0) == WAIT_TIMEOUT;
}

uint32_t ExitCodeOf(intptr_t process) {
    DWORD code = 0;
    // An unreadable exit code counts as a failure, not as 0.
    if (!::GetExitCodeProcess(reinterpret_cast<HANDLE>(process), &code)) return 1;
    return code;
}

std::wstring CurrentFolder() {
    // The first call counts the terminator, the second does not: for C:\dir they give 7 and 6. If
    // the folder changed to a longer one in between, got is not below n and the result is empty.
    const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return {};
    std::wstring buf(n, L'\0');
    const DWORD got = ::GetCurrentDirectoryW(n, buf.data());
    buf.resize(got < n ? got : 0);
    return buf;
}

void CloseProcess(intptr_t process) {
    if (process != 0) ::CloseHandle(reinterpret_cast<HANDLE>(process));
}

}  // namespace win32

}  // namespace stowix
