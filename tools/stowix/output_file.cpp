// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/output_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "tools/stowix/host.h"
#include "tools/stowix/path_folder.h"
#include "tools/stowix/tool_files.h"

namespace stowix {

OutputFile::OutputFile(const std::string& path) : path_(path) {
    if (path.empty() || path == "-") {
        stream_ = std::make_unique<TFileStream>(kStandardOutput, false, "standard output");
        return;
    }
    // A device or a pipe (/dev/null, a FIFO) is written in place: only a
    // regular file can be replaced by renaming a finished temporary file.
    const std::optional<FileKind> kind = KindAtPath(path);
    if (kind && *kind != FileKind::Regular) {
        if (*kind == FileKind::Folder) throw EFOpenError("Cannot write \"" + path + "\": it is a directory");
        stream_ = std::make_unique<TFileStream>(path, TFileStream::fmOpenWrite);
        return;
    }
    // Beside the target, so that Commit's rename stays within one folder
    // (one volume) and is atomic.
    std::string problem;
    stream_ = NewScratchFileIn(FolderOfPath(path, kHostPathStyle), tempPath_, problem);
    if (!stream_) throw EFOpenError("Cannot create \"" + path + "\": " + problem);
    held_.emplace(tempPath_);
    mode_ = NewFileMode(0666);
}

OutputFile::~OutputFile() {
    stream_.reset();
    if (!committed_ && !tempPath_.empty()) RemoveFileAt(tempPath_);
}

void OutputFile::Commit() {
    if (tempPath_.empty()) {
        committed_ = true;
        return;
    }
    if (!ApplyFileMode(stream_->Handle(), mode_))
        throw EWriteError("Cannot finish \"" + path_ + "\": " + std::strerror(errno));
    stream_.reset();
    if (!ReplaceWith(tempPath_, path_))
        throw EWriteError("Cannot write \"" + path_ + "\": " + std::strerror(errno));
    held_.reset();
    committed_ = true;
}

std::unique_ptr<TStream> OpenInput(const std::string& path) {
    if (!path.empty() && path != "-") return std::make_unique<TFileStream>(path, TFileStream::fmOpenRead);
    // Standard input may be a pipe: take all of it so that its size is known.
    auto mem = std::make_unique<TMemoryStream>();
    TFileStream in(kStandardInput, false, "standard input");
    std::vector<uint8_t> block(65536);
    for (;;) {
        int32_t n = in.Read(block.data(), static_cast<int32_t>(block.size()));
        if (n <= 0) break;
        mem->WriteBuffer(block.data(), n);
    }
    mem->SetPosition(0);
    return mem;
}

}  // namespace stowix
