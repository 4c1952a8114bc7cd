// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/posix/dos_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace stowix {

namespace {
// A folder opened only to be walked through: search permission is enough.
#ifdef O_PATH
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// A failed query counts as no link. The call may change errno, so a caller must save its own error
// first.
bool IsLink(int dirFd, const std::string& name) {
    struct stat st {};
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}
}  // namespace

TUniqueFd::~TUniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

TUniqueFd& TUniqueFd::operator=(TUniqueFd&& other) noexcept {
    if (this != &other) {
        // The old descriptor is closed before the new one is taken over; without the self check an
        // object assigned to itself would lose its folder.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

bool OpenParentFolder(const std::string& hostPath, std::size_t trustedLength, TParentFolder& parent,
                      TWalkFailure& failure) {
    const std::size_t lastSlash = hostPath.rfind('/');
    const std::size_t leafAt = lastSlash == std::string::npos ? 0 : lastSlash + 1;
    if (trustedLength > leafAt) trustedLength = leafAt;
    // The trusted part ends at a separator, so that it names whole folders.
    std::size_t trustedEnd = 0;
    if (trustedLength > 0) {
        // For "out/a/b.txt" a length of 5 is cut back to "out/". A length of 3 holds no separator,
        // so nothing is trusted and "out" is itself opened without following links.
        const std::size_t slash = hostPath.rfind('/', trustedLength - 1);
        if (slash != std::string::npos) trustedEnd = slash + 1;
    }

    const std::string trusted = hostPath.substr(0, trustedEnd);
    const char* start = !trusted.empty() ? trusted.c_str() : !hostPath.empty() && hostPath[0] == '/' ? "/" : ".";
    TUniqueFd dir(::open(start, FolderFlags));
    if (dir.Get() < 0) {
        failure.Error = errno;
        return false;
    }
    std::size_t at = trustedEnd;
    while (at < leafAt) {
        // A separator is always found here, because leafAt lies just past the last one.
        std::size_t end = hostPath.find('/', at);
        std::string part = hostPath.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        TUniqueFd next(::openat(dir.Get(), part.c_str(), FolderFlags | O_NOFOLLOW));
        struct stat st {};
        if (next.Get() >= 0 && (::fstat(next.Get(), &st) != 0 || !S_ISDIR(st.st_mode))) {
            // Closing comes before setting errno, since the close could overwrite it.
            next = TUniqueFd();
            errno = ENOTDIR;
        }
        if (next.Get() < 0) {
            failure.Error = errno;
            // ELOOP or ENOTDIR, depending on where the link points: name the
            // link either way.
            if (IsLink(dir.Get(), part)) failure.LinkAt = hostPath.substr(0, end);
            return false;
        }
        // The move closes the folder above, so a deep path never holds more than two descriptors.
        dir = std::move(next);
    }
    parent.Fd = std::move(dir);
    parent.Leaf = hostPath.substr(leafAt);
    return true;
}

}  // namespace stowix
