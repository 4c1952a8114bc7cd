#pragma once
// The DOS file services over POSIX. Every path is a DOS path (dos_path.h).
// Failures raise EFOpenError (opening or creating a file) or EInOutError
// with a DOS error code (dos_error.h); messages name the path.

#include <cstdint>
#include <memory>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/short_string.h"
#include "platform/rtl/streams.h"

// DOS file attributes.
constexpr uint16_t faReadOnly = 0x01;
constexpr uint16_t faHidden = 0x02;
constexpr uint16_t faSysFile = 0x04;
constexpr uint16_t faVolumeID = 0x08;
constexpr uint16_t faDirectory = 0x10;
constexpr uint16_t faArchive = 0x20;

// Creates a file for reading and writing, replacing whatever is at that name
// (a file, also a read-only one, a symbolic link, ...) without ever writing
// through a link: the old name is removed and the file is created
// exclusively, as tar does. A directory is not replaced (EFOpenError).
std::unique_ptr<TFileStream> DosCreateFile(const ShortString& path);

// Opens a file for reading only, with exclusive sharing: while it is open a
// second exclusive opener fails (an advisory lock).
std::unique_ptr<TFileStream> DosOpenExclusive(const ShortString& path);

// True when path names an existing entry that is not a directory (a
// symbolic link counts as itself, not as what it points to).
bool DosFileExists(const ShortString& path);
// The size of that entry; EInOutError when it cannot be had.
int64_t DosFileSize(const ShortString& path);

// Removes a file; false when it could not be removed.
bool DosDeleteFile(const ShortString& path);

// Sets the modification time of an open file to a packed DOS date and time
// (local time). A value that is not a date leaves the time as it is.
void DosSetFileDate(TFileStream& file, int32_t dosDateTime);

// faReadOnly removes every write permission; without it the owner may
// write. The other attribute bits are kept nowhere.
void DosSetAttributes(const ShortString& path, uint16_t attributes);
// faDirectory for a directory, faArchive for anything else, plus
// faReadOnly when the owner may not write.
uint16_t DosGetAttributes(const ShortString& path);

// Creates one directory; its parent must exist.
void DosCreateDirectory(const ShortString& path);
