// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The host parts of the test support on Windows: scratch folders under the
// system's temporary folder, and programs started without a shell with their
// output captured.
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/rtl/win32/wide_text.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace testsupport {

ScratchDir::ScratchDir() {
    const auto base = std::filesystem::temp_directory_path();
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const auto candidate =
            base / ("stowix-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount64()) +
                    "-" + std::to_string(attempt));
        if (::CreateDirectoryW(candidate.wstring().c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

namespace {
// The command line that gives the child exactly these arguments: each is
// quoted, backslashes before a quote are doubled, quotes escaped.
std::wstring QuoteArgument(const std::wstring& a) {
    std::wstring q = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : a) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') q.append(backslashes * 2 + 1, L'\\');
        else q.append(backslashes, L'\\');
        backslashes = 0;
        q.push_back(c);
    }
    q.append(backslashes * 2, L'\\');
    q.push_back(L'"');
    return q;
}

std::wstring Wide(const std::string& s) { return WideFromUtf8(s); }

struct THandle {
    HANDLE h = nullptr;
    ~THandle() {
        if (h != nullptr && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
};

void Drain(HANDLE from, std::string& to) {
    char buf[65536];
    DWORD n = 0;
    while (::ReadFile(from, buf, sizeof buf, &n, nullptr) && n > 0) to.append(buf, n);
}
}  // namespace

RunResult Run(const std::vector<std::string>& argv, const std::string& stdinData, const std::vector<std::string>& env) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    THandle inRead, inWrite, outRead, outWrite, errRead, errWrite;
    if (!::CreatePipe(&inRead.h, &inWrite.h, &inherit, 0) || !::CreatePipe(&outRead.h, &outWrite.h, &inherit, 0) ||
        !::CreatePipe(&errRead.h, &errWrite.h, &inherit, 0))
        throw std::runtime_error("pipe failed");
    ::SetHandleInformation(inWrite.h, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(outRead.h, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead.h, HANDLE_FLAG_INHERIT, 0);

    std::wstring line;
    for (const auto& a : argv) line += (line.empty() ? L"" : L" ") + QuoteArgument(Wide(a));
    for (const auto& e : env) {
        const auto eq = e.find('=');
        if (eq != std::string::npos) ::SetEnvironmentVariableW(Wide(e.substr(0, eq)).c_str(), Wide(e.substr(eq + 1)).c_str());
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead.h;
    si.hStdOutput = outWrite.h;
    si.hStdError = errWrite.h;
    PROCESS_INFORMATION pi{};
    const std::wstring program = Wide(argv.at(0));
    const BOOL started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    for (const auto& e : env) {
        const auto eq = e.find('=');
        if (eq != std::string::npos) ::SetEnvironmentVariableW(Wide(e.substr(0, eq)).c_str(), nullptr);
    }
    RunResult r;
    if (!started) {
        r.ExitStatus = 127;
        r.Stderr = "cannot start " + argv[0] + ": system error " + std::to_string(::GetLastError());
        return r;
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(inRead.h);
    inRead.h = nullptr;
    ::CloseHandle(outWrite.h);
    outWrite.h = nullptr;
    ::CloseHandle(errWrite.h);
    errWrite.h = nullptr;
    // Output is read on two threads while the input is written on this one,
    // so that no pipe fills up and stalls the child.
    std::thread errReader([&] { Drain(errRead.h, r.Stderr); });
    std::thread outReader([&] { Drain(outRead.h, r.Stdout); });
    DWORD written = 0;
    if (!stdinData.empty())
        ::WriteFile(inWrite.h, stdinData.data(), static_cast<DWORD>(stdinData.size()), &written, nullptr);
    ::CloseHandle(inWrite.h);
    inWrite.h = nullptr;
    outReader.join();
    errReader.join();
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hProcess);
    r.ExitStatus = static_cast<int>(code);
    return r;
}

bool OnPath(const std::string& program) {
    wchar_t found[MAX_PATH];
    return ::SearchPathW(nullptr, Wide(program).c_str(), L".exe", MAX_PATH, found, nullptr) != 0;
}

}  // namespace testsupport

}  // namespace stowix
