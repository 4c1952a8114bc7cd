// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// What the tool needs of its host beside files and streams: where it lies,
// the file mode of what it writes, and replacing a file by a finished one.
// posix/host.cpp and win32/host.cpp implement it.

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

}  // namespace stowix
