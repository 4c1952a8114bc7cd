// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// TFileStream over the C run-time's descriptors, opened by wide path. The
// share mode is the system's: fmShareExclusive opens with no sharing at all,
// so a second opener really fails while the file is open.

#include "platform/rtl/streams.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/win32/wide_text.h"

namespace stowix {

namespace {
// Gives byte-exact access to a file through a C run-time descriptor and turns each failed call
// into an exception that names the file. The path constructor translates the mode word into open
// flags and, through ShareOf, a share mode; the other constructor wraps a descriptor that is
// already open. Read, Write and Seek share the descriptor's one position, so a transfer starts
// where the previous call left it.
std::string OpenErrorText(const std::string& path, int err) {
    return "Cannot open file \"" + path + "\": " + std::strerror(err);
}

// fmCreate is matched as a whole value before the share bits are masked out, so its own bits are
// not taken for a share mode.
int ShareOf(uint16_t mode) {
    if (mode == TFileStream::fmCreate) return _SH_DENYNO;
    switch (mode & 0xF0) {
    case TFileStream::fmShareExclusive: return _SH_DENYRW;
    case TFileStream::fmShareDenyWrite: return _SH_DENYWR;
    default: return _SH_DENYNO;
    }
}
}  // namespace

TFileStream::TFileStream(const std::string& path, uint16_t mode) : name_(path) {
    int flags = _O_BINARY | _O_NOINHERIT;
    if (mode == fmCreate) {
        flags |= _O_RDWR | _O_CREAT | _O_TRUNC;
    } else {
        // The low two bits pick the access, with read-only as the fallback. No branch here adds
        // _O_CREAT, so opening a missing file fails.
        switch (mode & 0x3) {
        case fmOpenWrite: flags |= _O_WRONLY; break;
        case fmOpenReadWrite: flags |= _O_RDWR; break;
        default: flags |= _O_RDONLY; break;
        }
    }
    const std::wstring wide = WidePath(path);
    const int err = ::_wsopen_s(&fd_, wide.c_str(), flags, ShareOf(mode), _S_IREAD | _S_IWRITE);
    // The error comes from the return value, not errno; EACCES stands in if no descriptor came
    // back without a code.
    if (err != 0 || fd_ < 0) {
        fd_ = -1;
        throw EFOpenError(OpenErrorText(path, err != 0 ? err : EACCES));
    }
}

TFileStream::TFileStream(int fd, bool owns, std::string name) : fd_(fd), owns_(owns), name_(std::move(name)) {
    // The standard handles start in text mode, which would translate bytes.
    if (!owns_ && fd_ >= 0 && fd_ <= 2) ::_setmode(fd_, _O_BINARY);
}

TFileStream::~TFileStream() {
    if (owns_ && fd_ >= 0) ::_close(fd_);
}

// May return less than count, and 0 at the end of the file. The early return also keeps a negative
// count from becoming a huge unsigned one.
int32_t TFileStream::Read(void* buffer, int32_t count) {
    if (count <= 0) return 0;
    const int n = ::_read(fd_, buffer, static_cast<unsigned>(count));
    if (n < 0) throw EReadError("Read error on \"" + name_ + "\": " + std::strerror(errno));
    return n;
}

// The result can be short of count, so callers must check it.
int32_t TFileStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    const int n = ::_write(fd_, buffer, static_cast<unsigned>(count));
    if (n < 0) throw EWriteError("Write error on \"" + name_ + "\": " + std::strerror(errno));
    return n;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    const int64_t r = ::_lseeki64(fd_, offset, whence);
    if (r < 0) throw EReadError("Seek error on \"" + name_ + "\": " + std::strerror(errno));
    return r;
}

// Leaves the file position where it was.
int64_t TFileStream::Size() {
    const int64_t n = ::_filelengthi64(fd_);
    if (n < 0) throw EReadError("Cannot size \"" + name_ + "\": " + std::strerror(errno));
    return n;
}

}  // namespace stowix
