// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/win/programs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

HINSTANCE TProcessTable::WinExec(const char* cmdLine, uint16_t cmdShow) { return WinExec(cmdLine, cmdShow, {}); }

HINSTANCE TProcessTable::WinExec(const char* cmdLine, uint16_t cmdShow, const TProgramStart& start) {
    failureCause_.clear();
    if (cmdLine == nullptr || *cmdLine == '\0') return winexec_error::FileNotFound;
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

    // posix_spawn wants mutable C strings; the vectors own the texts.
    std::vector<std::string> args = {host};
    args.insert(args.end(), start.Arguments.begin(), start.Arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = start.Environment;
    std::vector<char*> envp;
    for (auto& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return winexec_error::NotEnoughMemory;
    int rc = 0;
    if (!start.WorkingDirectory.empty())
        rc = ::posix_spawn_file_actions_addchdir_np(&actions, start.WorkingDirectory.c_str());
    // A signal this process ignores (SIGPIPE) has its default again in the
    // program started.
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return winexec_error::NotEnoughMemory;
    }
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    if (rc == 0) rc = ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    if (rc == 0) rc = ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    if (rc == 0)
        rc = ::posix_spawn(&pid, host.c_str(), &actions, &attributes, argv.data(),
                           start.Environment.empty() ? environ : envp.data());
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return ErrorOfErrno(err = rc);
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

int TProcessTable::ExitStatus(HINSTANCE instance) const {
    for (const auto& s : started_)
        if (s.Instance == instance) return s.Running ? -1 : s.Status;
    return -1;
}

}  // namespace stowix
