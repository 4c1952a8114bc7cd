// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The host calls the tool makes beside the platform's files and streams:
// opening an input without waiting on it, standard input and output,
// nameless scratch files, and telling whether two names are one file.
// posix/tool_files.cpp and win32/tool_files.cpp implement them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/rtl/streams.h"

namespace stowix {

enum class FileKind { Regular, Folder, Pipe, Socket, Device };

struct OpenedInput {
    std::unique_ptr<TFileStream> Stream;  // set for a regular file only
    FileKind Kind = FileKind::Regular;
    std::string Problem;                  // the system's reason when it cannot be opened
};

// Opens path for reading without waiting for a writer (a FIFO has none) and
// says what it is; only a regular file comes back as a stream.
OpenedInput OpenForReading(const std::string& path);
// The system's reason why path cannot be opened for reading, or empty.
std::string ReadProblem(const std::string& path);

// Standard input as a stream read in place when it is a regular file, else
// none.
std::unique_ptr<TFileStream> StandardInputFile();
bool StandardOutputIsTerminal();
// Standard output goes nowhere from here on.
void DiscardStandardOutput();

// The folder for scratch files ($TMPDIR or /tmp; %TEMP% on Windows).
std::string ScratchFolder();
// An empty file in folder that has no name and goes when it is closed;
// none, with the reason in problem, when it cannot be made.
std::unique_ptr<TFileStream> NamelessFile(const std::string& folder, std::string& problem);
// Cuts an open file to nothing; false (errno set) on failure.
bool TruncateToNothing(TFileStream& file);

// What makes a file itself, whatever names it has.
struct FileIdentity {
    uint64_t Device = 0;
    uint64_t Number = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const TFileStream& file);
// The entry at hostPath itself (a link is not followed); none when nothing
// is there.
std::optional<FileIdentity> IdentityOfName(const std::string& hostPath);

}  // namespace stowix
