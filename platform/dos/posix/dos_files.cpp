// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <algorithm>

#include "platform/dos/dos_date_time.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/posix/dos_walk.h"
#include "platform/rtl/exceptions.h"

namespace stowix {

namespace {
// Carries out the DOS file services with POSIX calls: DOS paths are turned into host paths, and a
// failed call is raised as an exception or, in the yes-or-no services, answered with false.
// Creating a file or folder first opens the parent folder and then works on the last name relative
// to that descriptor, so the folders above are not looked up again. Both forms of DosSetAttributes
// share the permission rules in ModeWithAttributes.
[[noreturn]] void RaiseOpenError(const std::string& verb, std::string_view path, int err) {
    throw EFOpenError(verb + " file \"" + std::string(path) + "\": " + std::strerror(err) + " (DOS error " +
                      std::to_string(DosErrorCodeOf(err)) + ")");
}

[[noreturn]] void RaiseRefused(const std::string& verb, std::string_view path, const std::string& reason) {
    throw EFOpenError(verb + " \"" + std::string(path) + "\": " + reason + " (DOS error " +
                      std::to_string(dos_error::AccessDenied) + ")");
}

// How many leading characters of the host path lie in the trusted folder:
// the part it shares with it (the walk cuts that back to whole folders).
// A folder of the trusted path that does not exist yet is vouched for too,
// so that the caller's own target folder can be made.
std::size_t TrustedLength(std::string_view trusted, const std::string& host) {
    if (trusted.empty()) return 0;
    const std::string t = DosToHostPath(trusted);
    // Trusted "C:\out" is "/out": against "/out/a/b.txt" four characters match and the slash makes
    // five. Against "/outer/x" the result is 4, which ends inside a name, so it must not be taken
    // as a folder boundary.
    std::size_t n = 0;
    while (n < t.size() && n < host.size() && t[n] == host[n]) ++n;
    // A trusted path without its last "/" still names that folder whole.
    if (n == t.size() && n < host.size() && host[n] == '/') ++n;
    return n;
}

// The folder that will hold path, reached as TCreateGuard describes.
TParentFolder OpenParent(const std::string& verb, std::string_view path, const std::string& host,
                         std::string_view trusted) {
    TParentFolder parent;
    TWalkFailure failure;
    if (!OpenParentFolder(host, TrustedLength(trusted, host), parent, failure)) {
        if (!failure.LinkAt.empty())
            RaiseRefused(verb + " file", path, "the folder \"" + failure.LinkAt + "\" on its way is a symbolic link");
        RaiseOpenError(verb, path, failure.Error);
    }
    return parent;
}
}  // namespace

// The order is: look at the name, refuse what may not be replaced, remove it, create it
// exclusively. The refusals come before the removal, so a refused target is still there
// afterwards.
std::unique_ptr<TFileStream> DosCreateFile(std::string_view path, const TCreateGuard& guard) {
    const std::string host = DosToHostPath(path);
    TParentFolder parent = OpenParent("Cannot create", path, host, guard.Trusted);
    if (parent.Leaf.empty()) RaiseOpenError("Cannot create", path, EISDIR);
    const int dir = parent.Fd.Get();
    const char* leaf = parent.Leaf.c_str();
    struct stat st {};
    // Without following, a link to a device is seen as a link and replaced, not refused as a
    // device.
    if (::fstatat(dir, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) RaiseOpenError("Cannot create", path, EISDIR);
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            RaiseRefused("Cannot create file", path, "not a regular file (a FIFO, device or socket is never replaced)");
        if (guard.NotThis && S_ISREG(st.st_mode)) {
            struct stat reading {};
            // Device and inode together identify a file under whatever name, so a hard link to the
            // archive is caught before it is removed.
            if (::fstat(guard.NotThis->Handle(), &reading) == 0 && reading.st_dev == st.st_dev &&
                reading.st_ino == st.st_ino)
                RaiseRefused("Cannot create file", path, "it is the archive being read");
        }
        // ENOENT means the name vanished after fstatat, which is the state wanted here.
        if (::unlinkat(dir, leaf, 0) != 0 && errno != ENOENT) RaiseOpenError("Cannot create", path, errno);
    }
    // O_EXCL with O_NOFOLLOW: if something appeared at the name since it was
    // removed, this fails instead of following it.
    int fd = ::openat(dir, leaf, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, guard.OwnerOnly ? 0600 : 0666);
    if (fd < 0) RaiseOpenError("Cannot create", path, errno);
    return std::make_unique<TFileStream>(fd, true, std::string(path));
}

std::unique_ptr<TFileStream> DosCreateFile(std::string_view path) {
    const std::string folder = DosDirectoryPart(path);
    // The guard holds only a view, so folder must stay alive until the call returns.
    return DosCreateFile(path, TCreateGuard{folder, nullptr});
}

std::unique_ptr<TFileStream> DosOpenExclusive(std::string_view path) {
    const std::string host = DosToHostPath(path);
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RaiseOpenError("Cannot open", path, errno);
    auto file = std::make_unique<TFileStream>(fd, true, std::string(path));
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) RaiseOpenError("Cannot open", path, EISDIR);
    // LOCK_NB makes a second opener fail at once instead of waiting for the first to close.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        // DosErrorCodeOf has no case for EWOULDBLOCK and would report a disk read error; EBUSY
        // becomes AccessDenied.
        RaiseOpenError("Cannot open", path, err == EWOULDBLOCK ? EBUSY : err);
    }
    return file;
}

bool DosFileExists(std::string_view path) {
    struct stat st {};
    return ::lstat(DosToHostPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int64_t DosFileSize(std::string_view path) {
    struct stat st {};
    if (::lstat(DosToHostPath(path).c_str(), &st) != 0) RaiseInOutError("Cannot size", std::string(path), errno);
    return static_cast<int64_t>(st.st_size);
}

bool DosDeleteFile(std::string_view path) {
    const std::string host = DosToHostPath(path);
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(host.c_str()) == 0;
}

void DosSetFileDate(TFileStream& file, int32_t dosDateTime) {
    // Dates from 2044 on set bit 31 and arrive as negative numbers; the cast keeps their bits.
    std::time_t t = TDosDateTime{static_cast<uint32_t>(dosDateTime)}.ToUnixTime();
    if (t == static_cast<std::time_t>(-1)) return;
    struct timespec times[2] {};
    // The first entry is the access time, which stays as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = t;
    if (::futimens(file.Handle(), times) != 0) RaiseInOutError("Cannot set the date of", file.FileName(), errno);
}

namespace {
// The order matters: write bits first, then execute bits copied from the read bits, then the cut
// to the owner. 0644 with faReadOnly and faExecutable becomes 0444, then 0555; faPrivate leaves
// 0500.
mode_t ModeWithAttributes(mode_t mode, uint16_t attributes) {
    mode = (attributes & faReadOnly) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    if (attributes & faExecutable) mode |= (mode & 0444) >> 2;
    if (attributes & faPrivate) mode &= 0700;
    return mode & 0777;  // setuid, setgid and sticky are never restored
}
}  // namespace

void DosSetAttributes(std::string_view path, uint16_t attributes) {
    const std::string host = DosToHostPath(path);
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) RaiseInOutError("Cannot set the attributes of", std::string(path), errno);
    const mode_t mode = ModeWithAttributes(st.st_mode & 07777, attributes);
    // The comparison includes setuid, setgid and sticky, so a file carrying one is changed even
    // when its permissions already fit.
    if (mode != (st.st_mode & 07777) && ::chmod(host.c_str(), mode) != 0)
        RaiseInOutError("Cannot set the attributes of", std::string(path), errno);
}

void DosSetAttributes(TFileStream& file, uint16_t attributes) {
    struct stat st {};
    if (::fstat(file.Handle(), &st) != 0) RaiseInOutError("Cannot set the attributes of", file.FileName(), errno);
    // The result builds on the present mode: a file created with OwnerOnly starts at 0600 or less,
    // and faExecutable adds execute for the owner alone.
    const mode_t mode = ModeWithAttributes(st.st_mode & 07777, attributes);
    if (mode != (st.st_mode & 07777) && ::fchmod(file.Handle(), mode) != 0)
        RaiseInOutError("Cannot set the attributes of", file.FileName(), errno);
}

uint16_t DosGetAttributes(std::string_view path) {
    struct stat st {};
    if (::stat(DosToHostPath(path).c_str(), &st) != 0) RaiseInOutError("Cannot read the attributes of", std::string(path), errno);
    uint16_t a = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
    // Looks at the owner's bit, not at what the caller may do: mode 0464 counts as read-only.
    if ((st.st_mode & S_IWUSR) == 0) a |= faReadOnly;
    return a;
}

void DosCreateDirectory(std::string_view path, std::string_view trusted, bool ownerOnly) {
    const std::string host = DosToHostPath(path);
    std::string leafless = host;
    while (leafless.size() > 1 && leafless.back() == '/') leafless.pop_back();
    TParentFolder parent;
    TWalkFailure failure;
    // TrustedLength measured host, which may be longer than leafless: with path and trusted both
    // "C:\out\" it gives 5, while "/out" has 4 characters.
    if (!OpenParentFolder(leafless, std::min(TrustedLength(trusted, host), leafless.size()), parent, failure)) {
        if (!failure.LinkAt.empty())
            RaiseRefused("Cannot create directory", path,
                         "the folder \"" + failure.LinkAt + "\" on its way is a symbolic link");
        const int err = failure.Error;
        RaiseInOutError("Cannot create directory", std::string(path), err, err == ENOENT ? dos_error::PathNotFound : -1);
    }
    // A folder that already exists is a failure too: mkdirat sets EEXIST, which is reported as
    // AccessDenied.
    if (parent.Leaf.empty() || parent.Leaf == "/" || ::mkdirat(parent.Fd.Get(), parent.Leaf.c_str(), ownerOnly ? 0700 : 0777) != 0) {
        int err = parent.Leaf.empty() ? EEXIST : errno;
        // A missing parent is "path not found" to DOS.
        RaiseInOutError("Cannot create directory", std::string(path), err, err == ENOENT ? dos_error::PathNotFound : -1);
    }
}

}  // namespace stowix
