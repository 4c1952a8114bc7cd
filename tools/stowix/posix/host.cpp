// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

namespace stowix {

// Supplies the POSIX answers to what the tool asks of its host: its own path, path style, file
// modes, renaming and path text. Paths pass through with their bytes unchanged. OwnProgramPath
// returns an empty string when the link cannot be read.
std::string OwnProgramPath() {
    char buf[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string StubProgramName() { return "presetup"; }

const PathStyle kHostPathStyle = PathStyle::Posix;

unsigned NewFileMode(unsigned perms) {
    // The mask can only be read by setting it, hence the second call that restores it. With mask
    // 022, 0666 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return perms & ~static_cast<unsigned>(mask);
}

bool ApplyFileMode(int fd, unsigned mode) { return ::fchmod(fd, static_cast<mode_t>(mode)) == 0; }

bool ReplaceWith(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

std::filesystem::path FsPath(const std::string& hostPath) { return std::filesystem::path(hostPath); }

std::string HostText(const std::filesystem::path& path) { return path.native(); }

}  // namespace stowix
