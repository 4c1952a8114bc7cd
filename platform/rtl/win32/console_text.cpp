// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/rtl/console_text.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/rtl/utf8.h"
#include "platform/rtl/win32/wide_text.h"

namespace stowix {

namespace {
bool IsConsole(HANDLE h) {
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}

// How many bytes at the end of data begin a sequence that the next read
// completes (0 to 3).
std::size_t UnfinishedTail(std::string_view data) {
    for (std::size_t back = 1; back <= 3 && back <= data.size(); ++back) {
        const auto b = static_cast<unsigned char>(data[data.size() - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return need > back ? back : 0;
    }
    return 0;
}

void WriteWide(HANDLE console, std::string_view text) {
    const std::wstring wide = WideFromUtf8(text);
    for (std::size_t done = 0; done < wide.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        if (!::WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0) return;
        done += written;
    }
}
}  // namespace

// The console's handle, the pipe that fds 1 and 2 write to while the relay
// runs, the thread that reads it, and the descriptors to give back.
struct ConsoleText::Relay {
    HANDLE Console = nullptr;
    HANDLE ReadEnd = nullptr;
    HANDLE Thread = nullptr;
    int Saved[3] = {-1, -1, -1};  // by fd; [0] unused

    static DWORD WINAPI Run(void* self) {
        auto* r = static_cast<Relay*>(self);
        std::string pending;
        char buf[4096];
        DWORD n = 0;
        while (::ReadFile(r->ReadEnd, buf, sizeof buf, &n, nullptr) && n > 0) {
            pending.append(buf, n);
            const std::size_t keep = UnfinishedTail(pending);
            WriteWide(r->Console, std::string_view(pending).substr(0, pending.size() - keep));
            pending.erase(0, pending.size() - keep);
        }
        WriteWide(r->Console, pending);
        return 0;
    }

    ~Relay() {
        std::fflush(stdout);
        std::fflush(stderr);
        // Every descriptor of the pipe's write end closed: the thread reads
        // the end and finishes.
        for (int fd = 1; fd <= 2; ++fd) {
            if (Saved[fd] < 0) continue;
            ::_dup2(Saved[fd], fd);
            ::_close(Saved[fd]);
        }
        if (Thread != nullptr) {
            ::WaitForSingleObject(Thread, 5000);
            ::CloseHandle(Thread);
        }
        if (ReadEnd != nullptr) ::CloseHandle(ReadEnd);
        if (Console != nullptr) ::CloseHandle(Console);
    }
};

ConsoleText::ConsoleText() {
    const HANDLE out = reinterpret_cast<HANDLE>(::_get_osfhandle(1));
    const HANDLE err = reinterpret_cast<HANDLE>(::_get_osfhandle(2));
    const bool outConsole = IsConsole(out), errConsole = IsConsole(err);
    if (!outConsole && !errConsole) return;
    auto r = std::make_unique<Relay>();
    const HANDLE console = outConsole ? out : err;
    HANDLE writeEnd = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), console, ::GetCurrentProcess(), &r->Console, 0, FALSE,
                           DUPLICATE_SAME_ACCESS) ||
        !::CreatePipe(&r->ReadEnd, &writeEnd, nullptr, 0))
        return;
    const int pipeFd = ::_open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_TEXT);
    if (pipeFd < 0) {
        ::CloseHandle(writeEnd);
        return;
    }
    r->Thread = ::CreateThread(nullptr, 0, &Relay::Run, r.get(), 0, nullptr);
    if (r->Thread == nullptr) {
        ::_close(pipeFd);
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd = 1; fd <= 2; ++fd) {
        if (!(fd == 1 ? outConsole : errConsole)) continue;
        r->Saved[fd] = ::_dup(fd);
        if (r->Saved[fd] < 0) continue;
        ::_dup2(pipeFd, fd);
        // The C library now writes to the pipe; the system's standard
        // handle stays a console's (the copy kept), for the programs this
        // one starts.
        ::SetStdHandle(fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE,
                       reinterpret_cast<HANDLE>(::_get_osfhandle(r->Saved[fd])));
    }
    ::_close(pipeFd);
    // Each line on its way at once: a dialog or a wait may follow it.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    relay_ = std::move(r);
}

ConsoleText::~ConsoleText() { Stop(); }

void ConsoleText::Stop() { relay_.reset(); }

std::vector<std::string> ProgramArguments(int, char**) {
    std::vector<std::string> args;
    int n = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    if (wide == nullptr) return args;
    for (int i = 1; i < n; ++i) args.push_back(Utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return args;
}

std::string ProgramArgumentZero(int, char**) {
    int n = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    if (wide == nullptr) return {};
    std::string zero = n > 0 ? Utf8FromWide(wide[0]) : std::string();
    ::LocalFree(wide);
    return zero;
}

}  // namespace stowix
