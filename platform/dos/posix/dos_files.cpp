#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/dos/dos_date_time.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_path.h"
#include "platform/rtl/exceptions.h"

namespace {
[[noreturn]] void RaiseOpenError(const std::string& verb, const ShortString& path, int err) {
    throw EFOpenError(verb + " file \"" + path.str() + "\": " + std::strerror(err) + " (DOS error " +
                      std::to_string(DosErrorCodeOf(err)) + ")");
}
}  // namespace

std::unique_ptr<TFileStream> DosCreateFile(const ShortString& path) {
    const std::string host = DosToHostPath(path);
    struct stat st {};
    if (::lstat(host.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) RaiseOpenError("Cannot create", path, EISDIR);
        if (::unlink(host.c_str()) != 0 && errno != ENOENT) RaiseOpenError("Cannot create", path, errno);
    }
    // O_EXCL with O_NOFOLLOW: if something appeared at the name since it was
    // removed, this fails instead of following it.
    int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) RaiseOpenError("Cannot create", path, errno);
    return std::make_unique<TFileStream>(fd, true, path.str());
}

std::unique_ptr<TFileStream> DosOpenExclusive(const ShortString& path) {
    const std::string host = DosToHostPath(path);
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RaiseOpenError("Cannot open", path, errno);
    auto file = std::make_unique<TFileStream>(fd, true, path.str());
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) RaiseOpenError("Cannot open", path, EISDIR);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        RaiseOpenError("Cannot open", path, err == EWOULDBLOCK ? EBUSY : err);
    }
    return file;
}

bool DosFileExists(const ShortString& path) {
    struct stat st {};
    return ::lstat(DosToHostPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int64_t DosFileSize(const ShortString& path) {
    struct stat st {};
    if (::lstat(DosToHostPath(path).c_str(), &st) != 0) RaiseInOutError("Cannot size", path.str(), errno);
    return static_cast<int64_t>(st.st_size);
}

bool DosDeleteFile(const ShortString& path) {
    const std::string host = DosToHostPath(path);
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(host.c_str()) == 0;
}

void DosSetFileDate(TFileStream& file, int32_t dosDateTime) {
    std::time_t t = TDosDateTime{static_cast<uint32_t>(dosDateTime)}.ToUnixTime();
    if (t == static_cast<std::time_t>(-1)) return;
    struct timespec times[2] {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = t;
    if (::futimens(file.Handle(), times) != 0) RaiseInOutError("Cannot set the date of", file.FileName(), errno);
}

void DosSetAttributes(const ShortString& path, uint16_t attributes) {
    const std::string host = DosToHostPath(path);
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) RaiseInOutError("Cannot set the attributes of", path.str(), errno);
    mode_t mode = st.st_mode & 07777;
    mode = (attributes & faReadOnly) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    if (mode != (st.st_mode & 07777) && ::chmod(host.c_str(), mode) != 0)
        RaiseInOutError("Cannot set the attributes of", path.str(), errno);
}

uint16_t DosGetAttributes(const ShortString& path) {
    struct stat st {};
    if (::stat(DosToHostPath(path).c_str(), &st) != 0) RaiseInOutError("Cannot read the attributes of", path.str(), errno);
    uint16_t a = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
    if ((st.st_mode & S_IWUSR) == 0) a |= faReadOnly;
    return a;
}

void DosCreateDirectory(const ShortString& path) {
    if (::mkdir(DosToHostPath(path).c_str(), 0777) != 0) {
        int err = errno;
        // A missing parent is "path not found" to DOS.
        RaiseInOutError("Cannot create directory", path.str(), err, err == ENOENT ? dos_error::PathNotFound : -1);
    }
}
