// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// What the host says of a file that is open: whether it is a regular file
// or a folder, its size, when it was last written and whether its owner may
// write and run it. Read from the open descriptor, never from a name (a
// folder the writer adds is asked by its path).

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/rtl/streams.h"

namespace stowix {

struct TOpenFileFacts {
    bool Regular = false;
    bool Folder = false;
    int64_t Size = 0;
    std::time_t Modified = 0;
    bool OwnerWrites = false;
    bool OwnerRuns = false;  // always false on Windows, which keeps no such bit
    bool OthersGetNothing = false;  // no permission for others; always false on Windows
};

// False when the host cannot tell.
bool FactsOfOpenFile(const TFileStream& file, TOpenFileFacts& facts);
// The same of what a path names, links followed.
bool FactsOfPath(const std::string& hostPath, TOpenFileFacts& facts);

}  // namespace stowix
