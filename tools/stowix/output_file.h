// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// An output that is either standard output or a file that appears only when
// the work succeeded: bytes go to a temporary file beside the target, which
// Commit() renames into place. Without Commit() the temporary file is
// removed, so a failed run leaves nothing half-written at the target. A
// target that exists and is no regular file (a device, a pipe) is written
// directly. A signal that ends the tool removes the temporary file too
// (scratch_names.h).

#include <memory>
#include <optional>
#include <string>

#include "platform/rtl/streams.h"
#include "tools/stowix/scratch_names.h"

namespace stowix {

class OutputFile {
public:
    // path empty or "-": standard output.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    TStream& Stream() { return *stream_; }
    void Commit();
    // The file mode given to the target on Commit (default 0644 less umask).
    void SetMode(unsigned mode) { mode_ = mode; }

private:
    std::string path_;
    std::string tempPath_;
    std::optional<ScratchName> held_;
    std::unique_ptr<TFileStream> stream_;
    unsigned mode_ = 0;
    bool committed_ = false;
};

// Reads a whole input (a path, or standard input for empty or "-") when the
// command needs it in memory; a file is opened as a stream.
std::unique_ptr<TStream> OpenInput(const std::string& path);

}  // namespace stowix
