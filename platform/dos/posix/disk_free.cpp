// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/disk_free.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <string>

#include "platform/dos/dos_path.h"

namespace stowix {

namespace {
int64_t FreeOf(const std::string& hostDir) {
    struct statvfs fs {};
    if (::statvfs(hostDir.c_str(), &fs) != 0) return -1;
    return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

bool IsDirectory(const std::string& host) {
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

int64_t DosDiskFree(int drive) {
    if (drive == 0) return FreeOf(".");
    if (drive < 1 || drive > 26) return -1;
    return FreeOf("/");
}

int64_t DosDiskFreeOfPath(std::string_view path) {
    std::string host = DosToHostPath(path);
    // Walk up to the nearest directory that exists; a relative path ends at
    // the current directory, an absolute one at the root.
    for (;;) {
        if (host.empty()) return FreeOf(".");
        if (IsDirectory(host)) return FreeOf(host);
        auto slash = host.rfind('/');
        if (slash == std::string::npos) return FreeOf(".");
        if (slash == 0) return FreeOf("/");
        host.resize(slash);
    }
}

}  // namespace stowix
