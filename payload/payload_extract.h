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

class THeldFolder;

namespace payload {

// Returns the exit status (0, or 1 with one line on err naming the problem).
int ExtractPayload(const std::string& stubPath, const std::string& dir, std::FILE* out, std::FILE* err);
// The same with each line on err led by the program's name ("presetup: ").
int ExtractPayload(const std::string& stubPath, const std::string& dir, std::FILE* out, std::FILE* err,
                   const std::string& program);

// --target DIR: the folder a run expands into and starts the setup program
// in, instead of a private temporary one. It passes the checks --extract DIR
// makes (no component another user owns or could swap), holds nothing, and
// is made (with the folders missing on the way) when `make` is set, then
// kept to the owner (0700) and handed over held in `out`. Without `make` a
// folder not there yet passes (it is checked when made). Returns empty when the folder is fit, else one
// line naming the folder and the problem.
std::string PrepareTargetFolder(const std::string& dir, bool make, THeldFolder* out = nullptr);

}  // namespace payload

}  // namespace stowix
