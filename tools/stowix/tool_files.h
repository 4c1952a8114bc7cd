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

// The descriptors of standard input and output: the same numbers on POSIX
// and in the Windows run-time.
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

// What stands at path (links followed); nullopt when nothing does.
std::optional<FileKind> KindAtPath(const std::string& path);
// A new, empty file folder/.stowix-XXXXXX (the X's replaced), opened for
// writing; its path in madePath. nullptr with problem set on failure.
std::unique_ptr<TFileStream> NewScratchFileIn(const std::string& folder, std::string& madePath, std::string& problem);
// Removes the file at path, if there is one.
void RemoveFileAt(const std::string& path);

// The size of the regular file at path (links followed); nullopt for
// anything else or nothing.
std::optional<int64_t> RegularFileSize(const std::string& path);
// Whether standard error is a terminal (for the progress bar).
bool StandardErrorIsTerminal();

// A finished scratch file and its target, which lie in one folder: the
// folder is reached from the first trustedLength characters of the path
// (the folder the user chose) without following a link below them, as the
// file was made, and every step after is relative to that folder's
// descriptor, so a folder swapped for a link meanwhile is refused, never
// followed. On failure Problem says why.
struct ScratchPlacement {
    bool Done = false;
    std::string Problem;
};
// The size of the scratch file; -1 with problem set when it cannot be had.
int64_t ScratchFileSize(const std::string& hostScratch, std::size_t trustedLength, std::string& problem);
// Renames the scratch file onto the target; a file or link at the target is
// replaced, a FIFO, device or socket refused.
ScratchPlacement PlaceScratchFile(const std::string& hostScratch, const std::string& hostTarget,
                                  std::size_t trustedLength);
// Removes the scratch file when it is a regular file reached that way.
void RemoveScratchFile(const std::string& hostScratch, std::size_t trustedLength);

}  // namespace stowix
