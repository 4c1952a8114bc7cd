// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace stowix {

namespace {
FileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Device;
}
}  // namespace

OpenedInput OpenForReading(const std::string& path) {
    OpenedInput in;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer. It is cleared again for the reads of a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        in.Problem = std::strerror(errno);
        return in;
    }
    auto stream = std::make_unique<TFileStream>(fd, true, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        in.Problem = std::strerror(errno);
        return in;
    }
    in.Kind = KindOf(st.st_mode);
    if (in.Kind != FileKind::Regular) return in;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    in.Stream = std::move(stream);
    return in;
}

std::string ReadProblem(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return {};
}

std::unique_ptr<TFileStream> StandardInputFile() {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return std::make_unique<TFileStream>(fd, true, "standard input");
}

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

void DiscardStandardOutput() {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
}

std::string ScratchFolder() {
    const char* env = std::getenv("TMPDIR");
    return env && *env ? env : "/tmp";
}

std::unique_ptr<TFileStream> NamelessFile(const std::string& folder, std::string& problem) {
    std::string templ = folder + "/stowix-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return nullptr;
    }
    ::unlink(buf.data());
    return std::make_unique<TFileStream>(fd, true, buf.data());
}

bool TruncateToNothing(TFileStream& file) { return ::ftruncate(file.Handle(), 0) == 0; }

std::optional<FileIdentity> IdentityOf(const TFileStream& file) {
    struct stat st {};
    if (::fstat(file.Handle(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::optional<FileIdentity> IdentityOfName(const std::string& hostPath) {
    struct stat st {};
    if (::lstat(hostPath.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace stowix
