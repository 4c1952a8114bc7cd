// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/dos_error.h"

#include <cerrno>
#include <cstring>

#include "platform/rtl/exceptions.h"

namespace stowix {

// The C library's errno values, as the POSIX C library and the Windows
// run-time set them (the latter has no ELOOP or EDQUOT).
int DosErrorCodeOf(int err) {
    switch (err) {
    case ENOENT: return dos_error::FileNotFound;
    case ENOTDIR:
#ifdef ELOOP
    case ELOOP:
#endif
    case ENAMETOOLONG: return dos_error::PathNotFound;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case EROFS:
    case ENOTEMPTY:
    case EBUSY: return dos_error::AccessDenied;
    case EBADF: return dos_error::InvalidHandle;
    case ENOMEM: return dos_error::OutOfMemory;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG: return dos_error::DiskWriteError;
    default: return dos_error::DiskReadError;
    }
}

void RaiseInOutError(const std::string& what, const std::string& path, int err, int code) {
    if (code < 0) code = DosErrorCodeOf(err);
    throw EInOutError(what + " \"" + path + "\": " + std::strerror(err), code);
}

}  // namespace stowix
