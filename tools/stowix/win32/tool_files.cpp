// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/tool_files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace stowix {

namespace {
std::optional<FileIdentity> IdentityOfHandle(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (h == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(h, &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}
}  // namespace

OpenedInput OpenForReading(const std::string& path) {
    OpenedInput in;
    // A folder cannot be opened as a file here at all: ask first.
    struct _stat64 st {};
    if (::_stat64(path.c_str(), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFDIR) {
        in.Kind = FileKind::Folder;
        return in;
    }
    const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        in.Problem = std::strerror(errno);
        return in;
    }
    auto stream = std::make_unique<TFileStream>(fd, true, path);
    if (::_fstat64(fd, &st) != 0) {
        in.Problem = std::strerror(errno);
        return in;
    }
    const auto type = st.st_mode & _S_IFMT;
    in.Kind = type == _S_IFREG ? FileKind::Regular : type == _S_IFIFO ? FileKind::Pipe : FileKind::Device;
    if (in.Kind == FileKind::Regular) in.Stream = std::move(stream);
    return in;
}

std::string ReadProblem(const std::string& path) {
    const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return std::strerror(errno);
    ::_close(fd);
    return {};
}

std::unique_ptr<TFileStream> StandardInputFile() {
    struct _stat64 st {};
    if (::_fstat64(0, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return nullptr;
    const int fd = ::_dup(0);
    if (fd < 0) return nullptr;
    ::_setmode(fd, _O_BINARY);
    return std::make_unique<TFileStream>(fd, true, "standard input");
}

bool StandardOutputIsTerminal() { return ::_isatty(1) != 0; }

void DiscardStandardOutput() {
    const int null = ::_open("NUL", _O_WRONLY | _O_BINARY);
    if (null < 0) return;
    ::_dup2(null, 1);
    ::_close(null);
}

std::string ScratchFolder() {
    for (const char* name : {"TEMP", "TMP"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return ".";
}

std::unique_ptr<TFileStream> NamelessFile(const std::string& folder, std::string& problem) {
    // _O_TEMPORARY: the system deletes the file when its last handle closes.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string templ = folder + "\\stowix-XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (::_mktemp_s(buf.data(), buf.size()) != 0) break;
        const int fd = ::_open(buf.data(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY | _O_NOINHERIT,
                               _S_IREAD | _S_IWRITE);
        if (fd >= 0) return std::make_unique<TFileStream>(fd, true, buf.data());
        if (errno != EEXIST) break;
    }
    problem = std::strerror(errno);
    return nullptr;
}

bool TruncateToNothing(TFileStream& file) { return ::_chsize_s(file.Handle(), 0) == 0; }

std::optional<FileIdentity> IdentityOf(const TFileStream& file) {
    return IdentityOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(file.Handle())));
}

std::optional<FileIdentity> IdentityOfName(const std::string& hostPath) {
    // The entry itself: a folder opens with backup semantics, a link as a
    // reparse point and not as what it points to.
    HANDLE h = ::CreateFileA(hostPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    auto id = IdentityOfHandle(h);
    ::CloseHandle(h);
    return id;
}

}  // namespace stowix
