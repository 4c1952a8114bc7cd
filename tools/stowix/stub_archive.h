// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Commands that take an archive take a setup stub too, and then work on the
// archive it carries (blob 1).

#include <memory>
#include <string>

#include "payload/blob_stream.h"
#include "tools/stowix/archive_scan.h"

namespace stowix {

class TStream;

// A view of the archive inside `file` when the file is a setup stub; null
// when it is not one (an archive, or anything else, is then read as it is).
// The file's position is left at its start. A stub whose blob sizes do not
// fit the file raises, naming it.
std::unique_ptr<payload::TBlobStream> ArchiveInStub(TStream& file, const std::string& name);

// The entry the stub starts: oxa_s32.exe, else oxa_s16.exe, at the top of
// the archive, names compared without case (an exact name wins); null when
// there is none. The stub itself looks for the lower-case names.
const ScannedEntry* SetupProgramIn(const ArchiveScan& scan);
bool SetupNameIsExact(const ScannedEntry& setup);

}  // namespace stowix
