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

#include "platform/dos/posix/dos_walk.h"
namespace stowix {

namespace {
// Does the tool's file work through POSIX calls: opening inputs, making scratch files, telling
// files apart and putting finished files in place. Failures come back as an empty or negative
// result, often with a text from strerror, and not as exceptions thrown here. The functions that
// take trustedLength first open the parent folder through ReachParent, then work on the last name
// relative to that descriptor, so their checks and their action concern the same folder. A kind
// that KindOf does not recognise counts as a device.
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
    // Kind is set but Stream and Problem stay empty, so a caller has to look at Kind to learn why
    // there is no stream.
    if (in.Kind != FileKind::Regular) return in;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    in.Stream = std::move(stream);
    return in;
}

// Empty text means the path could be opened. A folder or a FIFO opens too, so this does not show
// that it is a regular file.
std::string ReadProblem(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return {};
}

std::unique_ptr<TFileStream> StandardInputFile() {
    struct stat st {};
    // A pipe or a terminal gives null, as does a failed call.
    if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // A duplicate, so that closing the stream leaves descriptor 0 open. Both share one file
    // offset: reading through one moves the other.
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return std::make_unique<TFileStream>(fd, true, "standard input");
}

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

void DiscardStandardOutput() {
    // Once descriptor 1 is replaced, later writes to it succeed and vanish. If /dev/null cannot be
    // opened, standard output stays as it was.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
}

std::string ScratchFolder() {
    const char* env = std::getenv("TMPDIR");
    // An empty TMPDIR counts as not set.
    return env && *env ? env : "/tmp";
}

std::unique_ptr<TFileStream> NamelessFile(const std::string& folder, std::string& problem) {
    std::string templ = folder + "/stowix-XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable buffer with a
    // terminating zero.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return nullptr;
    }
    ::unlink(buf.data());
    // The name is already unlinked: the file lasts only while a descriptor to it is open, so even
    // a crash leaves nothing behind. The name passed here merely labels the stream.
    return std::make_unique<TFileStream>(fd, true, buf.data());
}

bool TruncateToNothing(TFileStream& file) { return ::ftruncate(file.Handle(), 0) == 0; }

std::optional<FileIdentity> IdentityOf(const TFileStream& file) {
    struct stat st {};
    if (::fstat(file.Handle(), &st) != 0) return std::nullopt;
    // Both numbers are needed, since an inode number is unique only within its device.
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::optional<FileIdentity> IdentityOfName(const std::string& hostPath) {
    struct stat st {};
    // lstat does not follow a link, so a symbolic link to an open file has another identity than
    // that file.
    if (::lstat(hostPath.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

namespace {
// Turns a failed walk into text: a non-empty LinkAt names the symbolic link that stopped it,
// otherwise Error holds an errno value.
bool ReachParent(const std::string& hostPath, std::size_t trustedLength, TParentFolder& parent, std::string& problem) {
    TWalkFailure failure;
    if (OpenParentFolder(hostPath, trustedLength, parent, failure)) return true;
    problem = failure.LinkAt.empty() ? std::strerror(failure.Error)
                                     : "\"" + failure.LinkAt + "\" is a symbolic link (never followed)";
    return false;
}
}  // namespace

// Returns -1 on failure, because 0 is a valid size.
int64_t ScratchFileSize(const std::string& hostScratch, std::size_t trustedLength, std::string& problem) {
    TParentFolder parent;
    if (!ReachParent(hostScratch, trustedLength, parent, problem)) return -1;
    struct stat st {};
    // Without AT_SYMLINK_NOFOLLOW a link put in the file's place would report its target's size;
    // this way it fails the regular file test below.
    if (::fstatat(parent.Fd.Get(), parent.Leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        problem = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = "the file written was replaced";
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

ScratchPlacement PlaceScratchFile(const std::string& hostScratch, const std::string& hostTarget,
                                  std::size_t trustedLength) {
    ScratchPlacement result;
    TParentFolder parent;
    if (!ReachParent(hostTarget, trustedLength, parent, result.Problem)) return result;
    // Only the last part of the scratch path is used, so the scratch file must lie in the target's
    // folder: "out/.s1" and "out/a.txt" become a rename of ".s1" to "a.txt" inside "out".
    const std::size_t slash = hostScratch.rfind('/');
    const std::string scratchLeaf = slash == std::string::npos ? hostScratch : hostScratch.substr(slash + 1);
    struct stat st {};
    // A target that does not exist fails fstatat and goes on to the rename. A symbolic link passes
    // as well, and the rename replaces the link itself, not what it points to.
    if (::fstatat(parent.Fd.Get(), parent.Leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode))) {
        result.Problem = "not a regular file (a FIFO, device or socket is never replaced)";
        return result;
    }
    if (::renameat(parent.Fd.Get(), scratchLeaf.c_str(), parent.Fd.Get(), parent.Leaf.c_str()) != 0) {
        result.Problem = std::strerror(errno);
        return result;
    }
    result.Done = true;
    return result;
}

void RemoveScratchFile(const std::string& hostScratch, std::size_t trustedLength) {
    TParentFolder parent;
    std::string problem;
    if (!ReachParent(hostScratch, trustedLength, parent, problem)) return;
    struct stat st {};
    // Anything but a regular file under this name is left alone, and a failed removal is not
    // reported.
    if (::fstatat(parent.Fd.Get(), parent.Leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        (void)::unlinkat(parent.Fd.Get(), parent.Leaf.c_str(), 0);
}

std::optional<int64_t> RegularFileSize(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file gives that file's size.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<int64_t>(st.st_size);
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::optional<FileKind> KindAtPath(const std::string& path) {
    struct stat st {};
    // Any failure gives nullopt, not just a missing name. OutputFile then tries to make its
    // scratch file, and reports a problem if that fails.
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return KindOf(st.st_mode);
}

// Unlike NamelessFile this keeps the name, since the file is to be renamed later. madePath is set
// only on success; OutputFile takes an empty path to mean there is nothing to remove.
std::unique_ptr<TFileStream> NewScratchFileIn(const std::string& folder, std::string& madePath, std::string& problem) {
    std::string templ = folder + "/.stowix-XXXXXX";
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return nullptr;
    }
    madePath = templ;
    return std::make_unique<TFileStream>(fd, true, templ);
}

void RemoveFileAt(const std::string& path) { (void)::unlink(path.c_str()); }

}  // namespace stowix
