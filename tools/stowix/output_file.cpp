// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "tools/stowix/host.h"

namespace stowix {

OutputFile::OutputFile(const std::string& path) : path_(path) {
    if (path.empty() || path == "-") {
        stream_ = std::make_unique<TFileStream>(STDOUT_FILENO, false, "standard output");
        return;
    }
    // A device or a pipe (/dev/null, a FIFO) is written in place: only a
    // regular file can be replaced by renaming a finished temporary file.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) throw EFOpenError("Cannot write \"" + path + "\": it is a directory");
        stream_ = std::make_unique<TFileStream>(path, TFileStream::fmOpenWrite);
        return;
    }
    std::string dir = ".";
    auto slash = path.rfind('/');
    if (slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
    std::string templ = dir + "/.stowix-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0) throw EFOpenError("Cannot create \"" + path + "\": " + std::strerror(errno));
    tempPath_ = buf.data();
    held_.emplace(tempPath_);
    stream_ = std::make_unique<TFileStream>(fd, true, path);
    mode_ = NewFileMode(0666);
}

OutputFile::~OutputFile() {
    stream_.reset();
    if (!committed_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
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
    TFileStream in(STDIN_FILENO, false, "standard input");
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
