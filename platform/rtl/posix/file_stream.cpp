// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/rtl/streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/exceptions.h"

namespace stowix {

namespace {
std::string OpenErrorText(const std::string& path, int err) {
    return "Cannot open file \"" + path + "\": " + std::strerror(err);
}
}  // namespace

TFileStream::TFileStream(const std::string& path, uint16_t mode) : name_(path) {
    int flags = O_CLOEXEC;
    // fmCreate has all its bits set, so it must be compared whole before any masking: its low two
    // bits give 3, which the switch would treat as read-only.
    if (mode == fmCreate) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        switch (mode & 0x3) {
        case fmOpenWrite: flags |= O_WRONLY; break;
        case fmOpenReadWrite: flags |= O_RDWR; break;
        default: flags |= O_RDONLY; break;
        }
    }
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) throw EFOpenError(OpenErrorText(path, errno));
    struct stat st {};
    // POSIX lets a directory be opened for reading, so the type is checked here and not left to
    // fail at the first Read. The destructor does not run when a constructor throws, so each
    // failure from here on closes the descriptor itself.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError(OpenErrorText(path, EISDIR));
    }
    // Of the share modes only the exclusive one takes a lock. It is advisory: it holds off only
    // those who also call flock on the file.
    if (mode != fmCreate && (mode & 0xF0) == fmShareExclusive) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            // Saved first, because close() may overwrite errno.
            int err = errno;
            ::close(fd_);
            fd_ = -1;
            throw EFOpenError(OpenErrorText(path, err == EWOULDBLOCK ? EBUSY : err));
        }
    }
}

TFileStream::TFileStream(int fd, bool owns, std::string name) : fd_(fd), owns_(owns), name_(std::move(name)) {}

TFileStream::~TFileStream() {
    // A borrowed descriptor stays open for its owner.
    if (owns_ && fd_ >= 0) ::close(fd_);
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
    if (count <= 0) return 0;
    for (;;) {
        ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(count));
        // Fewer bytes than count is a normal result and 0 means the end; ReadBuffer loops for
        // callers that need them all. Only EINTR, a signal that came before any data moved, is
        // tried again.
        if (n >= 0) return static_cast<int32_t>(n);
        if (errno != EINTR) throw EReadError("Read error on \"" + name_ + "\": " + std::strerror(errno));
    }
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    for (;;) {
        ssize_t n = ::write(fd_, buffer, static_cast<std::size_t>(count));
        if (n >= 0) return static_cast<int32_t>(n);
        if (errno != EINTR) throw EWriteError("Write error on \"" + name_ + "\": " + std::strerror(errno));
    }
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (r < 0) throw EReadError("Seek error on \"" + name_ + "\": " + std::strerror(errno));
    return static_cast<int64_t>(r);
}

int64_t TFileStream::Size() {
    struct stat st {};
    // Asking the descriptor leaves the position alone, where TStream::Size would seek to the end
    // and back.
    if (::fstat(fd_, &st) != 0) throw EReadError("Cannot size \"" + name_ + "\": " + std::strerror(errno));
    return static_cast<int64_t>(st.st_size);
}

}  // namespace stowix
