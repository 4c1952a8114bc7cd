// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/console.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/rtl/win32/wide_text.h"

namespace stowix {

namespace {
// A program without a console can hold a null or stale standard handle, so its file type is
// checked too; a file, pipe or console passes.
bool Connected(DWORD which) {
    HANDLE h = ::GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) != FILE_TYPE_UNKNOWN;
}
}  // namespace

TConsoleOutput::TConsoleOutput(std::string caption) : caption_(std::move(caption)) {
    if (Connected(STD_OUTPUT_HANDLE) || Connected(STD_ERROR_HANDLE)) {  // redirected by the caller
        console_ = std::make_unique<ConsoleText>();
        return;
    }
    // This succeeds only if the parent has a console. The C streams do not follow the attach, so
    // both are reopened on CONOUT$.
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
        console_ = std::make_unique<ConsoleText>();
        return;
    }
    wchar_t dir[MAX_PATH + 1], file[MAX_PATH + 1];
    // On failure collected_ stays empty, and the destructor then shows no box.
    if (::GetTempPathW(MAX_PATH + 1, dir) == 0 || ::GetTempFileNameW(dir, L"pre", 0, file) == 0) return;
    collected_ = Utf8FromWide(file);
    if (::_wfreopen(file, L"w", stdout) == nullptr) {
        collected_.clear();
        return;
    }
    ::_wfreopen(file, L"a", stderr);
}

TConsoleOutput::~TConsoleOutput() {
    console_.reset();
    if (collected_.empty()) return;
    // The file is read back through a second stream, which would miss text still in these buffers.
    std::fflush(stdout);
    std::fflush(stderr);
    std::string text;
    if (std::FILE* f = ::_wfopen(WidePath(collected_).c_str(), L"rb")) {
        // The limit is tested before each append: with full blocks, 14 give 57,344 bytes and the
        // 15th ends at 61,440.
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 60000) text.append(buf, n);
        std::fclose(f);
    }
    // Windows does not delete a file that the C run-time still holds open.
    std::fclose(stdout);
    std::fclose(stderr);
    ::DeleteFileW(WidePath(collected_).c_str());
    // What was printed is UTF-8.
    if (!text.empty())
        ::MessageBoxW(nullptr, WideFromUtf8(text).c_str(), WideFromCp1252(caption_).c_str(), MB_OK | MB_TASKMODAL);
}

}  // namespace stowix
