// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// What the stub's --list and --check options print about its own payload.
// Shared by the stub and the tool; no window is involved.

#include <cstdio>
#include <string>

namespace stowix {

class TStream;

namespace payload {

// Where the payload's archive (its blob, from its start) is cut short, in
// the line --list and --check give; empty when it is not.
std::string ArchiveCutText(TStream& archive);

// The payload's entries (name, size, method, date) and the data file's
// size; runs nothing. Returns the exit status.
int ListPayload(const std::string& stubPath, std::FILE* out, std::FILE* err);

// What the file carries, in the words and lines of `stowix info`: its
// length, a signature, the trailer and the image length, the ten texts,
// where the blobs lie, the archive's entries and sizes, the setup program,
// the seal and its records; runs nothing and expands nothing. Returns 0 for
// a well-formed file, else 1 with the problems named.
int InfoPayload(const std::string& stubPath, std::FILE* out, std::FILE* err);

// Verifies the whole file: trailer, texts, sizes, seal, and every entry
// expanded into nothing with its checksum. Returns 0 when all holds, else 1;
// a file without a seal is 1 too, since nothing vouches for its bytes.
// A signature behind the payload is named, not verified.
int CheckPayload(const std::string& stubPath, std::FILE* out, std::FILE* err);

}  // namespace payload

}  // namespace stowix
