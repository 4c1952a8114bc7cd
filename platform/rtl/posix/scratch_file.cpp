// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/rtl/scratch_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace stowix {

std::FILE* OpenScratchFile() {
    const char* env = std::getenv("TMPDIR");
    std::string path = std::string(env && *env ? env : "/tmp") + "/stowix-spill-XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs the string's own buffer, and path
    // then holds the name to unlink.
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    ::unlink(path.c_str());
    std::FILE* f = ::fdopen(fd, "w+b");
    if (f == nullptr) {
        // Kept across close(), which may change the errno the caller is promised.
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}

}  // namespace stowix
