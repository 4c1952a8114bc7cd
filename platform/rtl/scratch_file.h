// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A scratch file without a name, in the folder the user keeps such files
// in: $TMPDIR (else /tmp) on POSIX, the user's temporary folder (GetTempPath:
// TMP, TEMP, the profile's) on Windows, never the drive's root. It goes when
// it is closed, however the program ends.

#include <cstdio>

namespace stowix {

// nullptr with errno set when it cannot be made.
std::FILE* OpenScratchFile();

}  // namespace stowix
