// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Adding many files to an archive on several threads. Worker threads code
// entries side by side (TArchiveWriter::CodeFile, each with its own codec
// state), and the calling thread appends them in the order given
// (TArchiveWriter::AddCoded), so the archive is byte for byte the one that
// AddFile on one thread makes, whatever the number of threads.
//
// Memory stays bounded: at most MaxInFlight entries are coded or waiting to
// be appended at any time, and each keeps at most SpillBytes of coded data
// in memory before it moves to a temporary file. An error in any entry is
// raised when that entry's turn comes, as the one-thread loop would raise it;
// the entries before it are in the archive, no later one is. A file that
// cannot be opened may be passed over instead (see TEntryRefused).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "platform/rtl/exceptions.h"

namespace stowix {

struct TFileToAdd {
    std::string HostPath;
    std::string Name;  // as stored
};

struct TParallelSettings {
    int Threads = 1;           // worker threads; at least 1
    int MaxInFlight = 0;       // 0: four per thread
    int64_t SpillBytes = 0;    // 0: 64 MiB shared by the entries in flight, at least 256 KiB each
};

// Called on the calling thread after each entry has been appended.
using TEntryAdded = std::function<void(const TWriterEntry&)>;
// Called on the calling thread, at its turn, for a file that could not be
// opened (EFOpenError, raised before its first byte was coded): when the
// handler returns, the archive goes on without the file.
using TEntryRefused = std::function<void(const TFileToAdd&, const EFOpenError&)>;

// Adds every file with method (0, 1, 2 or 4) and returns the entries in
// order. The writer is used from the calling thread only, apart from its
// const CodeFile. Without a refused handler a file that cannot be opened
// raises its error like any other.
std::vector<TWriterEntry> AddFilesInParallel(TArchiveWriter& writer, const std::vector<TFileToAdd>& files,
                                             uint8_t method, const TParallelSettings& settings,
                                             const TEntryAdded& added = {}, const TEntryRefused& refused = {});

}  // namespace stowix
