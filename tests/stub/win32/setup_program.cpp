// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The setup program of the Windows end-to-end test, packed as oxa_s32.exe.
// It writes what it finds to the file that STOWIX_SETUP_REPORT names: its
// own path, each argument it was given (as the C run-time's rules split its
// command line), and for each file the stub should have expanded beside it
// its size. Then it exits with the status STOWIX_SETUP_EXIT gives (0).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {
std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

long long SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
}  // namespace

int main() {
    // Its own path may be longer than MAX_PATH (a folder near Windows'
    // bound for a working folder and the name behind it).
    std::wstring selfBuffer(32768, L'\0');
    const DWORD selfLength = ::GetModuleFileNameW(nullptr, selfBuffer.data(), static_cast<DWORD>(selfBuffer.size()));
    selfBuffer.resize(selfLength < selfBuffer.size() ? selfLength : 0);
    const std::wstring& self = selfBuffer;
    wchar_t report[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"STOWIX_SETUP_REPORT", report, MAX_PATH) == 0) return 3;
    const std::wstring dir = Folder(self);
    // The report is UTF-8, whatever the code page: every character of a
    // path or an argument must come through.
    std::wstring text = L"program " + std::wstring(self) + L"\n";
    // The system's ANSI code page, which no path or argument may pass through.
    text += L"acp " + std::to_wstring(::GetACP()) + L"\n";
    int argc = 0;
    if (wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc)) {
        for (int i = 1; i < argc; ++i) text += L"arg [" + std::wstring(argv[i]) + L"]\n";
        ::LocalFree(argv);
    }
    for (const wchar_t* name : {L"oxa.txt", L"setup.inf", L"zdata1.dsk", L"oxa.dat"})
        text += L"file " + std::wstring(name) + L" " + std::to_wstring(SizeOf(dir + name)) + L"\n";
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    std::FILE* out = ::_wfopen(report, L"wb");
    if (out == nullptr) return 4;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    wchar_t status[16] = {};
    if (::GetEnvironmentVariableW(L"STOWIX_SETUP_EXIT", status, 16) != 0) return static_cast<int>(std::wcstol(status, nullptr, 10));
    return 0;
}
