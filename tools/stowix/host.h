// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// What the tool needs of its host beside files and streams: where it lies,
// the file mode of what it writes, and replacing a file by a finished one.
// posix/host.cpp and win32/host.cpp implement it.

#include <filesystem>
#include <string>

#include "tools/stowix/path_folder.h"

namespace stowix {

// The full path of the running tool; empty when it cannot be had.
std::string OwnProgramPath();
// The file name of the stub program that ships beside the tool.
std::string StubProgramName();
// perms less the process's umask (POSIX); Windows keeps no such bits.
unsigned NewFileMode(unsigned perms);
// Gives an open file its mode; false with errno set on failure. On Windows
// there is nothing to set.
bool ApplyFileMode(int fd, unsigned mode);
// How the host's paths are written.
extern const PathStyle kHostPathStyle;
// Renames from onto to, replacing a file that is there; false with errno set.
bool ReplaceWith(const std::string& from, const std::string& to);

// A host path (UTF-8 on Windows, the bytes themselves on POSIX) as the
// standard library's path, and back, losing nothing: the library's own
// conversion from char would go through Windows' ANSI code page.
std::filesystem::path FsPath(const std::string& hostPath);
std::string HostText(const std::filesystem::path& path);

}  // namespace stowix
