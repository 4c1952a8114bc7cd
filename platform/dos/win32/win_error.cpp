// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/win32/win_error.h"

#include <windows.h>

#include "platform/dos/dos_error.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/win32/wide_text.h"

namespace stowix {

// The range test comes first, so 5 stays 5, while ERROR_SHARING_VIOLATION (32) becomes
// AccessDenied. Zero and unlisted codes end as DiskReadError.
int DosCodeOfWinError(uint32_t winError) {
    if (winError >= 1 && winError <= 18) return static_cast<int>(winError);
    switch (winError) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
    case ERROR_WRITE_PROTECT: return dos_error::AccessDenied;
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY: return dos_error::PathNotFound;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return dos_error::DiskWriteError;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return dos_error::OutOfMemory;
    default: return dos_error::DiskReadError;
    }
}

std::string WinErrorText(uint32_t winError) {
    wchar_t* text = nullptr;
    // The system allocates the buffer, which is why the address of text is passed and LocalFree
    // follows once the text is copied. Inserts are ignored because there are no arguments to fill
    // a "%1" with.
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, winError, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = n > 0 && text != nullptr ? Utf8FromWide(std::wstring_view(text, n))
                                               : "system error " + std::to_string(winError);
    if (text != nullptr) ::LocalFree(text);
    // The text goes in the middle of a longer message, so the full stop goes too: "Access is
    // denied.\r\n" becomes "Access is denied".
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out;
}

void RaiseWinInOutError(const std::string& what, const std::string& path, uint32_t winError, int code) {
    // A negative code, the default, means derive it from winError; a caller's own code of zero or
    // more is kept, both in the text and in the exception.
    if (code < 0) code = DosCodeOfWinError(winError);
    throw EInOutError(what + " \"" + path + "\": " + WinErrorText(winError) + " (DOS error " + std::to_string(code) + ")",
                      code);
}

// Here the DOS code travels only in the text, as the exception is given nothing else.
void RaiseWinOpenError(const std::string& verb, const std::string& path, uint32_t winError) {
    throw EFOpenError(verb + " file \"" + path + "\": " + WinErrorText(winError) + " (DOS error " +
                      std::to_string(DosCodeOfWinError(winError)) + ")");
}

}  // namespace stowix
