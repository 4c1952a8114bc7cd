// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/disk_free.h"

#include <windows.h>

#include <string>

#include "platform/dos/dos_path.h"
#include "platform/rtl/win32/wide_text.h"

namespace stowix {

namespace {
int64_t FreeOf(const wchar_t* dir) {
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(dir, &available, nullptr, nullptr)) return -1;
    return static_cast<int64_t>(available.QuadPart);
}

bool IsDirectory(const std::string& host) {
    const DWORD a = ::GetFileAttributesW(WidePath(host).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
}  // namespace

int64_t DosDiskFree(int drive) {
    if (drive == 0) return FreeOf(nullptr);
    if (drive < 1 || drive > 26) return -1;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + drive - 1), L':', L'\\', L'\0'};
    return FreeOf(root);
}

int64_t DosDiskFreeOfPath(std::string_view path) {
    std::string host = DosToHostPath(path);
    // Walk up to the nearest directory that exists; a relative path ends at
    // the current directory.
    for (;;) {
        if (host.empty()) return FreeOf(nullptr);
        if (IsDirectory(host)) {
            if (host.back() != '\\' && host.back() != '/') host += '\\';
            return FreeOf(WidePath(host).c_str());
        }
        const auto cut = host.find_last_of("\\/");
        if (cut == std::string::npos) return FreeOf(nullptr);
        // "C:\" is the last step of an absolute path; a root that is no
        // directory (no such drive) has no free space to ask for.
        const std::size_t keep = cut == 2 && host[1] == ':' ? 3 : cut;
        if (keep == 0 || keep >= host.size()) return -1;
        host.resize(keep);
    }
}

}  // namespace stowix
