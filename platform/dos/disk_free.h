// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Free bytes of a volume, as a non-privileged writer may use them.
//
// Every drive letter stands for the host's root, so by drive number the
// answer is that of the root's file system (drive 0, the current drive, is
// the current directory's). A target path is better asked by itself: its
// volume is the file system that holds the nearest existing directory on the
// way to it, which is what a user means when a folder is a mount point of its
// own. Both return -1 when the volume cannot be queried.

#include <cstdint>

#include <string_view>

#include "platform/rtl/short_string.h"

namespace stowix {

int64_t DosDiskFree(int drive);
int64_t DosDiskFreeOfPath(std::string_view path);

}  // namespace stowix
