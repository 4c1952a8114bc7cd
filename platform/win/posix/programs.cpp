// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos/dos_path.h"
#include "platform/dos/posix/dos_walk.h"   // TUniqueFd

extern char** environ;

namespace stowix {


namespace {
HINSTANCE ErrorOfErrno(int err) {
    switch (err) {
    case ENOENT: return winexec_error::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return winexec_error::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return winexec_error::AccessDenied;
    case ENOMEM:
    case EAGAIN:
    case E2BIG: return winexec_error::NotEnoughMemory;
    case ENOEXEC:
    default: return winexec_error::NotExecutable;
    }
}

// A missing file in an existing directory is "file not found"; a missing
// directory on the way is "path not found", as DOS tells them apart.
HINSTANCE MissingFileError(const std::string& host) {
    auto slash = host.rfind('/');
    if (slash == std::string::npos) return winexec_error::FileNotFound;
    std::string dir = slash == 0 ? "/" : host.substr(0, slash);
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return winexec_error::PathNotFound;
    return winexec_error::FileNotFound;
}
}  // namespace

TProcessTable::~TProcessTable() = default;

std::string CurrentDirectory() {
    std::string buf(4096, '\0');
    if (::getcwd(buf.data(), buf.size()) == nullptr) return "";
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

HINSTANCE TProcessTable::WinExec(const char* cmdLine, uint16_t cmdShow, const TProgramStart& start) {
    failureCause_.clear();
    lastRefusal_ = TStartRefusal::None;
    if (cmdLine == nullptr || *cmdLine == '\0') return winexec_error::FileNotFound;
    if (InjectRefusal)
        if (const TStartRefusal r = InjectRefusal(DosToHostPath(cmdLine), false); r != TStartRefusal::None)
            return Refuse(DosToHostPath(cmdLine), r);
    int err = 0;
    const HINSTANCE result = Start(DosToHostPath(cmdLine), cmdShow, start, err);
    if (result < 32 && err != 0) failureCause_ = CauseOf(DosToHostPath(cmdLine), err);
    return result;
}

// The cause of a start that failed with errno `err`. Two need more than the
// system's text: an exec refused (EACCES) on a file system mounted noexec,
// where only another folder helps, and a file that is neither a program
// nor a script (ENOEXEC).
std::string TProcessTable::CauseOf(const std::string& given, int err) {
    // A program started as ./NAME is named by its whole path.
    std::string host = given;
    if (host.rfind("./", 0) == 0) host.erase(0, 2);
    if (host.empty() || host[0] != '/') host = CurrentDirectory() + "/" + host;
    struct statvfs vfs {};
    if ((err == EACCES || err == EPERM) && ::statvfs(host.c_str(), &vfs) == 0 && (vfs.f_flag & ST_NOEXEC) != 0)
        return host + ": " + std::strerror(err) + ": the folder is mounted noexec: use --tmpdir DIR";
    if (err == ENOEXEC) return host + ": the setup program is not executable and has no #! line";
    return host + ": " + std::strerror(err);
}

HINSTANCE TProcessTable::Start(const std::string& host, uint16_t /*cmdShow*/, const TProgramStart& start, int& err) {
    // The checks look at the file that is opened, not at what a name or a
    // link swapped in later points to: a link at the name is refused, and
    // owner, type and permission come from the open descriptor.
    const int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        if (errno == ENOENT) return MissingFileError(host);
        return errno == ELOOP ? winexec_error::AccessDenied : ErrorOfErrno(errno);
    }
    const TUniqueFd file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return ErrorOfErrno(err = errno);
    if (S_ISDIR(st.st_mode)) return winexec_error::AccessDenied;
    if (!S_ISREG(st.st_mode)) return winexec_error::NotExecutable;
    // The temporary directory may be shared with other users: a program
    // that someone else put there is not started on their behalf.
    if (st.st_uid != ::geteuid()) {
        err = EPERM;
        return winexec_error::AccessDenied;
    }
    if ((st.st_mode & S_IXUSR) == 0 && ::fchmod(fd, (st.st_mode & 07777) | S_IXUSR) != 0) {
        err = errno;
        return winexec_error::AccessDenied;
    }
    if (next_ == UINT16_MAX) return winexec_error::NotEnoughMemory;

    // execve wants mutable C strings; the vectors own the texts, made
    // before the fork (the child only calls what is safe after one).
    std::vector<std::string> args = {host};
    args.insert(args.end(), start.Arguments.begin(), start.Arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = start.Environment;
    std::vector<char*> envp;
    for (auto& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* const* env = start.Environment.empty() ? environ : envp.data();
    const char* dir = start.WorkingDirectory.empty() ? nullptr : start.WorkingDirectory.c_str();

    // fork, chdir and execve: posix_spawn's chdir action would need glibc
    // 2.29, which older systems lack. The child reports a failed chdir or
    // execve through a pipe that a successful execve closes, so that the
    // caller learns of it here, as from posix_spawn.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return ErrorOfErrno(err = errno);
    TUniqueFd readEnd(ends[0]);
    TUniqueFd writeEnd(ends[1]);
    const pid_t pid = ::fork();
    if (pid < 0) return ErrorOfErrno(err = errno);
    if (pid == 0) {
        // A signal this process ignores (SIGPIPE) has its default again in
        // the program started.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &dfl, nullptr);
        int failure = 0;
        if (dir != nullptr && ::chdir(dir) != 0) {
            failure = errno;
        } else {
            ::execve(host.c_str(), argv.data(), env);
            failure = errno;
        }
        while (::write(ends[1], &failure, sizeof failure) < 0 && errno == EINTR) {
        }
        ::_exit(127);
    }
    { const TUniqueFd closed(writeEnd.Release()); }
    int childError = 0;
    ssize_t n = 0;
    do {
        n = ::read(readEnd.Get(), &childError, sizeof childError);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof childError)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return ErrorOfErrno(err = childError);
    }
    started_.push_back({next_, static_cast<intptr_t>(pid), true, -1});
    return next_++;
}

int16_t TProcessTable::GetModuleUsage(HINSTANCE instance) {
    for (auto& s : started_) {
        if (s.Instance != instance) continue;
        if (!s.Running) return 0;
        int status = 0;
        pid_t r = ::waitpid(static_cast<pid_t>(s.Process), &status, WNOHANG);
        if (r == 0) return 1;
        if (r < 0 && errno == EINTR) return 1;
        s.Running = false;
        if (r == static_cast<pid_t>(s.Process)) s.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return 0;
    }
    return 0;
}

}  // namespace stowix
