// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Opening the file a command reads (an ARCHIVE, a STUB), and scratch files.
//
// "-" is standard input. Readers of an archive seek (its entries are walked
// before any is expanded, skipped entries are never read), so a pipe is
// first copied into a scratch file (a file as standard input is read in
// place); any other input must be a regular file.
// A FIFO, a device or a folder gets one clear error instead of a read that
// waits for ever: the file is opened without waiting for a writer and
// checked before anything is read.

#include <memory>
#include <string>

#include "platform/rtl/streams.h"

namespace stowix {

struct InputFile {
    std::unique_ptr<TFileStream> Stream;
    std::string Shown;  // for messages: the path as typed, or "standard input"
};

// role names the argument in errors ("archive", "stub").
InputFile OpenInputFile(const std::string& path, const char* role);

// An empty file in the temporary folder ($TMPDIR or /tmp) that has no name:
// it goes when the stream is closed, however the program ends.
std::unique_ptr<TFileStream> ScratchFile(const std::string& purpose);

}  // namespace stowix
