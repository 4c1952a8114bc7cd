// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// DOS paths on the host. A DOS path separates its parts with "\" (a "/" is
// taken as well); on the host each separator is a "/". Every drive letter
// stands for the host's root, so "X:" at the front of a path is the root:
// "C:\temp\a.dat" and "c:temp\a.dat" are both "/temp/a.dat". A path without
// a drive is relative to the current directory unless it starts with a
// separator. Host paths end at a NUL byte, so a DOS path is cut there too.

#include <string>
#include <string_view>

#include "platform/rtl/short_string.h"

namespace stowix {

std::string DosToHostPath(std::string_view dosPath);

// Whether the host would store a relative name under another one: Windows
// drops a trailing dot or space from every part ("x." and "x " are "x"), so
// such a name would land on another entry's file. Never on POSIX.
bool HostAltersName(std::string_view dosName);

// The drive number of a DOS path: 1 for "A:", 3 for "C:" (any case), and
// 0, the current drive, for a path without a drive.
int DosDriveOfPath(std::string_view dosPath);

// Everything up to and including the last "\", "/" or ":" (empty when the
// path has none).
std::string DosDirectoryPart(std::string_view dosPath);

}  // namespace stowix
