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

#include "platform/rtl/win32/wide_text.h"

namespace stowix {

namespace {
// Turns an open handle into a FileIdentity by asking the system for the volume serial number and
// file index. The handle stays the caller's to close.
std::optional<FileIdentity> IdentityOfHandle(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    // _get_osfhandle gives INVALID_HANDLE_VALUE for a bad descriptor, so IdentityOf can pass its
    // result on unchecked and get nullopt.
    if (h == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(h, &info)) return std::nullopt;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 2 and low 5 give 0x200000005.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}
}  // namespace

// Callers must look at Problem and Stream before trusting Kind: when the open fails, Kind still
// holds its default, Regular. A folder, pipe or device comes back with neither a stream nor a
// problem.
OpenedInput OpenForReading(const std::string& path) {
    OpenedInput in;
    // A folder cannot be opened as a file here at all: ask first.
    struct _stat64 st {};
    // A failing stat is not reported here; the open below then fails or succeeds by itself and
    // supplies the reason.
    if (::_wstat64(WidePath(path).c_str(), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFDIR) {
        in.Kind = FileKind::Folder;
        return in;
    }
    const int fd = ::_wopen(WidePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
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
    const int fd = ::_wopen(WidePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return std::strerror(errno);
    ::_close(fd);
    return {};
}

// The duplicate lets the stream have a descriptor of its own while 0 stays open. Both share one
// file position, so reading starts where standard input stands and moves it too.
std::unique_ptr<TFileStream> StandardInputFile() {
    struct _stat64 st {};
    if (::_fstat64(0, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return nullptr;
    const int fd = ::_dup(0);
    if (fd < 0) return nullptr;
    ::_setmode(fd, _O_BINARY);
    return std::make_unique<TFileStream>(fd, true, "standard input");
}

bool StandardOutputIsTerminal() { return ::_isatty(1) != 0; }

// _dup2 closes what descriptor 1 referred to and points it at NUL, which stays open there after
// the first descriptor is closed. If NUL cannot be opened, output goes on as before.
void DiscardStandardOutput() {
    const int null = ::_open("NUL", _O_WRONLY | _O_BINARY);
    if (null < 0) return;
    ::_dup2(null, 1);
    ::_close(null);
}

std::string ScratchFolder() {
    // TEMP wins over TMP, and a variable set to nothing counts as unset. With neither, the current
    // folder serves.
    for (const wchar_t* name : {L"TEMP", L"TMP"})
        if (const wchar_t* v = ::_wgetenv(name); v && *v) return Utf8FromWide(v);
    return ".";
}

std::unique_ptr<TFileStream> NamelessFile(const std::string& folder, std::string& problem) {
    // _O_TEMPORARY: the system deletes the file when its last handle closes.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring buf = WidePath(folder + "\\stowix-XXXXXX");
        // _wmktemp_s needs the terminator inside the size it is given, so it is made part of the
        // string.
        buf.push_back(L'\0');
        if (::_wmktemp_s(buf.data(), buf.size()) != 0) break;
        // _O_EXCL makes the open fail with EEXIST if another process took the name since it was
        // chosen, and the loop then picks a new one. _O_NOINHERIT keeps child processes from
        // holding a handle that would delay the deletion.
        const int fd = ::_wopen(buf.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY | _O_NOINHERIT,
                                _S_IREAD | _S_IWRITE);
        if (fd >= 0) return std::make_unique<TFileStream>(fd, true, Utf8FromWide(buf.c_str()));
        if (errno != EEXIST) break;
    }
    problem = std::strerror(errno);
    return nullptr;
}

std::string TruncateToNothing(TFileStream& file) {
    const errno_t e = ::_chsize_s(file.Handle(), 0);
    return e == 0 ? std::string() : std::string(std::strerror(e));
}

std::optional<FileIdentity> IdentityOf(const TFileStream& file) {
    return IdentityOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(file.Handle())));
}

// Access 0 asks for attributes only, and full sharing keeps this short open from getting in the
// way of others who use the file.
std::optional<FileIdentity> IdentityOfName(const std::string& hostPath) {
    // The entry itself: a folder opens with backup semantics, a link as a
    // reparse point and not as what it points to.
    HANDLE h = ::CreateFileW(WidePath(hostPath).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    auto id = IdentityOfHandle(h);
    ::CloseHandle(h);
    return id;
}

// Windows has no descriptor-relative rename; the folder walked to is not
// held, and a reparse point at a name below the chosen folder is not
// looked for here (the component's own walk refuses them when it creates
// the file).
int64_t ScratchFileSize(const std::string& hostScratch, std::size_t, std::string& problem) {
    struct _stat64 st {};
    if (::_wstat64(WidePath(hostScratch).c_str(), &st) != 0) {
        problem = std::strerror(errno);
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

// On failure the scratch file is still under its own name, for the caller to remove. A folder at
// the target is not replaced.
ScratchPlacement PlaceScratchFile(const std::string& hostScratch, const std::string& hostTarget, std::size_t) {
    ScratchPlacement result;
    if (!::MoveFileExW(WidePath(hostScratch).c_str(), WidePath(hostTarget).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        result.Problem = "cannot rename the finished file (error " + std::to_string(::GetLastError()) + ")";
        return result;
    }
    result.Done = true;
    return result;
}

void RemoveScratchFile(const std::string& hostScratch, std::size_t) { (void)::DeleteFileW(WidePath(hostScratch).c_str()); }

// An empty file gives 0, which callers must tell apart from nullopt.
std::optional<int64_t> RegularFileSize(const std::string& path) {
    struct _stat64 st {};
    if (::_wstat64(WidePath(path).c_str(), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return std::nullopt;
    return static_cast<int64_t>(st.st_size);
}

bool StandardErrorIsTerminal() { return ::_isatty(2) != 0; }

// Any failure of the stat gives nullopt, not just a missing entry. Socket is never returned here.
std::optional<FileKind> KindAtPath(const std::string& path) {
    struct _stat64 st {};
    if (::_wstat64(WidePath(path).c_str(), &st) != 0) return std::nullopt;
    switch (st.st_mode & _S_IFMT) {
    case _S_IFREG: return FileKind::Regular;
    case _S_IFDIR: return FileKind::Folder;
    case _S_IFIFO: return FileKind::Pipe;
    default: return FileKind::Device;
    }
}

std::unique_ptr<TFileStream> NewScratchFileIn(const std::string& folder, std::string& madePath, std::string& problem) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string templ = folder + "/.stowix-XXXXXX";
        std::wstring buf = WidePath(templ);
        buf.push_back(L'\0');
        if (::_wmktemp_s(buf.data(), buf.size()) != 0) break;
        const int fd =
            ::_wopen(buf.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            // The name as given, with the six letters the system chose.
            const std::wstring_view made(buf.c_str());
            // Only the six letters come from the wide path, so madePath keeps the caller's
            // spelling of folder: "out" with "a01234" chosen gives "out/.stowix-a01234". The view
            // is made from c_str() to stop before the added terminator, which would shift the six
            // by one.
            madePath = templ.substr(0, templ.size() - 6) + Utf8FromWide(made.substr(made.size() - 6));
            return std::make_unique<TFileStream>(fd, true, madePath);
        }
        // Only a name clash is worth another try; other errors would most likely repeat.
        if (errno != EEXIST) break;
    }
    problem = std::strerror(errno);
    return nullptr;
}

void RemoveFileAt(const std::string& path) { (void)::DeleteFileW(WidePath(path).c_str()); }

}  // namespace stowix
