// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/host.h"

#include <windows.h>

#include <cerrno>

#include "platform/rtl/win32/wide_text.h"

namespace stowix {

std::string OwnProgramPath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return Utf8FromWide(std::wstring_view(buf.data(), n));
        buf.resize(buf.size() * 2);
    }
}

std::string StubProgramName() { return "presetup.exe"; }

const PathStyle kHostPathStyle = PathStyle::Windows;

unsigned NewFileMode(unsigned perms) { return perms; }

bool ApplyFileMode(int, unsigned) { return true; }

// The C library's rename does not replace an existing file on Windows.
// Without MOVEFILE_COPY_ALLOWED on purpose: the scratch file lies in the
// target's own folder (FolderOfPath), so both are on one volume and the
// move is a rename, atomic; a move that would need a copy could leave a
// half-written target, so it fails instead.
bool ReplaceWith(const std::string& from, const std::string& to) {
    if (::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    errno = ::GetLastError() == ERROR_ACCESS_DENIED || ::GetLastError() == ERROR_SHARING_VIOLATION ? EACCES : ENOENT;
    return false;
}

std::filesystem::path FsPath(const std::string& hostPath) { return std::filesystem::path(WideFromUtf8(hostPath)); }

std::string HostText(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }

}  // namespace stowix
