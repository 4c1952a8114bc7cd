// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/rtl/scratch_file.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>

namespace stowix {

std::FILE* OpenScratchFile() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
    wchar_t path[MAX_PATH + 1];
    if (n == 0 || n > MAX_PATH || ::GetTempFileNameW(folder, L"stx", 0, path) == 0) {
        errno = ENOENT;
        return nullptr;
    }
    // "T": kept in memory where it can be; "D": removed when closed.
    std::FILE* f = ::_wfopen(path, L"w+bTD");
    if (f == nullptr) ::DeleteFileW(path);
    return f;
}

}  // namespace stowix
