// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// --extract DIR: the payload's files without a run. The archive's entries
// (with their folders) and the data file, as zdata1.dsk, are written into
// DIR, which is created when missing and refused when it holds anything.
// A sealed payload must match its seal first. On a failure nothing that was
// written stays. Runs nothing; no window is involved.

#include <cstdio>
#include <string>

namespace stowix {

namespace payload {

// Returns the exit status (0, or 1 with one line on err naming the problem).
int ExtractPayload(const std::string& stubPath, const std::string& dir, std::FILE* out, std::FILE* err);
// The same with each line on err led by the program's name ("presetup: ").
int ExtractPayload(const std::string& stubPath, const std::string& dir, std::FILE* out, std::FILE* err,
                   const std::string& program);

}  // namespace payload

}  // namespace stowix
