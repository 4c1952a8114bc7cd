// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The DOS file services over the Windows API: paths are used as they are,
// exclusive sharing is a share mode of 0, dates go through SetFileTime and
// attributes through SetFileAttributes.

#include "platform/dos/dos_files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/dos/dos_date_time.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/win32/win_error.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/win32/wide_text.h"

namespace stowix {

namespace {
// Creating a file runs in a fixed order: look for links on the way, refuse a folder or the file
// being read, delete what has the name, then create exclusively. Replacing and deleting share one
// helper, which leaves the failed call's error code for its caller to report. Most failures become
// exceptions, while the existence test and the deletion answer false.
std::wstring Wide(std::string_view path) { return WidePath(DosToHostPath(path)); }

// The bits a caller may change; both setters carry the file's other attributes over from its
// present state.
constexpr DWORD kDosAttributeBits =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// A read-only file cannot be deleted or replaced until the bit is gone.
bool DeleteEvenReadOnly(const std::wstring& path, DWORD attributes) {
    if (::DeleteFileW(path.c_str())) return true;
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return false;
    // The code of the failed delete is kept, because DosCreateFile reads it after this returns and
    // the attribute call sets its own.
    const DWORD err = ::GetLastError();
    if (!::SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
        ::SetLastError(err);
        return false;
    }
    if (::DeleteFileW(path.c_str())) return true;
    // The file stays, so its read-only bit is put back, and the error of the second delete is
    // restored after that call.
    const DWORD again = ::GetLastError();
    ::SetFileAttributesW(path.c_str(), attributes);
    ::SetLastError(again);
    return false;
}

// The first folder of path after its trusted part that is a link (a
// reparse point), or empty: what is written below one could land anywhere.
std::string LinkOnTheWay(const std::string& path, std::string_view trusted) {
    // The trusted part is compared as text; if the path does not begin with it, the folders are
    // checked from the start. With "C:\out\" trusted, "C:\out\a\b.txt" is searched from index 7
    // and "C:\out\a" is the first folder asked about. The last part has no separator after it and
    // is not checked.
    std::size_t from = trusted.size() <= path.size() && path.compare(0, trusted.size(), trusted) == 0 ? trusted.size() : 0;
    if (from == 0 && path.size() > 2 && path[1] == ':') from = 3;  // "C:\"
    for (std::size_t at = path.find_first_of("\\/", from); at != std::string::npos;
         at = path.find_first_of("\\/", at + 1)) {
        if (at == 0) continue;
        const std::string folder = path.substr(0, at);
        const DWORD a = ::GetFileAttributesW(WidePath(folder).c_str());
        // A folder that does not exist is no link; the later create call reports it.
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT)) return folder;
    }
    return {};
}

// The volume's serial number and the file index together identify a file whatever its name. If
// either query fails, the files count as different.
bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return ::GetFileInformationByHandle(a, &ia) && ::GetFileInformationByHandle(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

// Whether the file at path is the open file (by another name or a hard link).
bool IsTheOpenFile(const std::wstring& path, const TFileStream& open) {
    // Asking for no access lets this open succeed even while the other stream denies sharing. A
    // link at the name is opened as itself, so it does not count as the file it points to.
    HANDLE there = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (there == INVALID_HANDLE_VALUE) return false;
    // This handle still belongs to the stream; only the one opened here is closed.
    const bool same = SameFile(there, reinterpret_cast<HANDLE>(::_get_osfhandle(open.Handle())));
    ::CloseHandle(there);
    return same;
}

std::unique_ptr<TFileStream> OpenWith(std::string_view path, const char* verb, int flags, int share) {
    int fd = -1;
    const std::wstring wide = Wide(path);
    // Binary mode keeps line ends and Ctrl-Z as they are in the file, and child processes do not
    // inherit the descriptor.
    if (::_wsopen_s(&fd, wide.c_str(), flags | _O_BINARY | _O_NOINHERIT, share, _S_IREAD | _S_IWRITE) != 0 || fd < 0) {
        // The run-time keeps the system's code of the failed call.
        RaiseWinOpenError(verb, std::string(path), static_cast<uint32_t>(_doserrno));
    }
    return std::make_unique<TFileStream>(fd, true, std::string(path));
}
}  // namespace

std::unique_ptr<TFileStream> DosCreateFile(std::string_view path) {
    const std::string folder = DosDirectoryPart(path);
    return DosCreateFile(path, TCreateGuard{folder, nullptr});
}

std::unique_ptr<TFileStream> DosCreateFile(std::string_view path, const TCreateGuard& guard) {
    const std::wstring wide = Wide(path);
    // The folders are checked before anything is deleted, as the deletion would otherwise reach
    // through a link too.
    const std::string link = LinkOnTheWay(DosToHostPath(path), guard.Trusted);
    if (!link.empty())
        throw EFOpenError("Cannot create file \"" + std::string(path) + "\": the folder \"" + link + "\" is a link");
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) RaiseWinOpenError("Cannot create", std::string(path), ERROR_ACCESS_DENIED);
        if (guard.NotThis != nullptr && IsTheOpenFile(wide, *guard.NotThis))
            throw EFOpenError("Cannot create file \"" + std::string(path) + "\": it is the file being read");
        // A symbolic link is deleted itself, never what it points to.
        if (!DeleteEvenReadOnly(wide, attributes) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
            RaiseWinOpenError("Cannot create", std::string(path), ::GetLastError());
    }
    // Exclusive creation: whatever appeared at the name since is not opened.
    return OpenWith(path, "Cannot create", _O_RDWR | _O_CREAT | _O_EXCL, _SH_DENYNO);
}

std::unique_ptr<TFileStream> DosOpenExclusive(std::string_view path) {
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        RaiseWinOpenError("Cannot open", std::string(path), ERROR_ACCESS_DENIED);
    // The open fails while another handle is reading or writing the file, and later opens for
    // reading or writing fail until this stream is closed.
    return OpenWith(path, "Cannot open", _O_RDONLY, _SH_DENYRW);
}

bool DosFileExists(std::string_view path) {
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int64_t DosFileSize(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data))
        RaiseWinInOutError("Cannot size", std::string(path), ::GetLastError());
    // The low half is unsigned, so it cannot spill into the high one: high 1 and low 5 give
    // 4294967301.
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool DosDeleteFile(std::string_view path) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    // False covers a missing name, a folder and a failed delete alike.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    return DeleteEvenReadOnly(wide, attributes);
}

void DosSetFileDate(TFileStream& file, int32_t dosDateTime) {
    const auto packed = static_cast<uint32_t>(dosDateTime);
    // The same fields are refused as on every host (a month 13, hour 24 ...).
    if (TDosDateTime{packed}.ToUnixTime() == static_cast<std::time_t>(-1)) return;
    FILETIME local{}, utc{};
    // The date is in the upper half and the time in the lower: 0x58215000 splits into 0x5821, 1
    // January 2024, and 0x5000, 10:00. A stamp that cannot be converted leaves the file's date
    // alone without an error.
    if (!::DosDateTimeToFileTime(static_cast<WORD>(packed >> 16), static_cast<WORD>(packed & 0xFFFF), &local)) return;
    // DOS stamps hold local time, while SetFileTime expects UTC.
    if (!::LocalFileTimeToFileTime(&local, &utc))
        RaiseWinInOutError("Cannot set the date of", file.FileName(), ::GetLastError());
    auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.Handle()));
    if (handle == INVALID_HANDLE_VALUE || !::SetFileTime(handle, nullptr, nullptr, &utc))
        RaiseWinInOutError("Cannot set the date of", file.FileName(), ::GetLastError());
}

void DosSetAttributes(std::string_view path, uint16_t attributes) {
    const std::wstring wide = Wide(path);
    const DWORD now = ::GetFileAttributesW(wide.c_str());
    if (now == INVALID_FILE_ATTRIBUTES) RaiseWinInOutError("Cannot set the attributes of", std::string(path), ::GetLastError());
    DWORD wanted = (now & ~kDosAttributeBits) | (attributes & kDosAttributeBits);
    // The folder bit is reported but cannot be set, so it is ignored here and masked out of the
    // call. A read-only folder, 0x11, with no attributes requested gives 0x10, then 0x90, and 0x80
    // is passed on.
    if ((wanted & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY)) == 0) wanted |= FILE_ATTRIBUTE_NORMAL;
    if (wanted != now && !::SetFileAttributesW(wide.c_str(), wanted & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY)))
        RaiseWinInOutError("Cannot set the attributes of", std::string(path), ::GetLastError());
}

// Works through the open handle, so a name that has since been moved or replaced does not matter.
// The handle needs write access to attributes, which DosCreateFile's has and DosOpenExclusive's
// lacks.
void DosSetAttributes(TFileStream& file, uint16_t attributes) {
    auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.Handle()));
    FILE_BASIC_INFO info{};
    if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info))
        RaiseWinInOutError("Cannot set the attributes of", file.FileName(), ::GetLastError());
    // Windows keeps no execute permission: faExecutable has nothing to set.
    DWORD wanted = (info.FileAttributes & ~kDosAttributeBits) | (attributes & kDosAttributeBits);
    // Zero would mean "leave unchanged" here, so clearing the last bit needs the normal attribute.
    if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    if (wanted == info.FileAttributes) return;
    info.FileAttributes = wanted;
    // Zero times leave the file's times as they are.
    info.CreationTime.QuadPart = info.LastAccessTime.QuadPart = info.LastWriteTime.QuadPart = info.ChangeTime.QuadPart = 0;
    if (!::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info))
        RaiseWinInOutError("Cannot set the attributes of", file.FileName(), ::GetLastError());
}

uint16_t DosGetAttributes(std::string_view path) {
    const DWORD a = ::GetFileAttributesW(Wide(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) RaiseWinInOutError("Cannot read the attributes of", std::string(path), ::GetLastError());
    // Bits outside the DOS set, such as the one marking a reparse point, are dropped; what remains
    // fits in 16 bits.
    return static_cast<uint16_t>(a & (kDosAttributeBits | FILE_ATTRIBUTE_DIRECTORY));
}

void DosCreateDirectory(std::string_view path, std::string_view trusted, bool /*ownerOnly*/) {
    // Only the folders above the new one are checked. If the last name already exists, even as a
    // link, CreateDirectoryW fails and the error is raised.
    const std::string link = LinkOnTheWay(DosToHostPath(path), trusted);
    if (!link.empty())
        throw EFOpenError("Cannot create directory \"" + std::string(path) + "\": the folder \"" + link + "\" is a link");
    if (!::CreateDirectoryW(Wide(path).c_str(), nullptr))
        RaiseWinInOutError("Cannot create directory", std::string(path), ::GetLastError());
}

}  // namespace stowix
