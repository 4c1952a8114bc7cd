// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A worker thread's own way into an archive that is being expanded on
// several threads: the file opened again (so that no two threads share a
// position), the archive a setup stub carries seen through a view of its own,
// and a component of its own (it holds the settings and the callbacks of one
// entry at a time).

#include <memory>
#include <string>
#include <utility>

#include "archive/stowix.h"
#include "payload/blob_stream.h"
#include "tools/stowix/archive_input.h"
#include "tools/stowix/stub_archive.h"

namespace stowix {

struct WorkerArchive {
    // path names a file (not standard input); inStub as for the first opening.
    WorkerArchive(const std::string& path, bool inStub) : In(OpenInputFile(path, "archive")) {
        if (inStub) Stub = ArchiveInStub(*In.Stream, In.Shown);
    }
    InputFile In;
    std::unique_ptr<payload::TBlobStream> Stub;
    TStowix C;
    TStream& Archive() { return Stub ? static_cast<TStream&>(*Stub) : *In.Stream; }
};

}  // namespace stowix
