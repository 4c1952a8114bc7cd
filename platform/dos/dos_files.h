// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The DOS file services over POSIX. Every path is a DOS path (dos_path.h).
// Failures raise EFOpenError (opening or creating a file) or EInOutError
// with a DOS error code (dos_error.h); messages name the path.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/short_string.h"
#include "platform/rtl/streams.h"

namespace stowix {

// DOS file attributes.
constexpr uint16_t faReadOnly = 0x01;
constexpr uint16_t faHidden = 0x02;
constexpr uint16_t faSysFile = 0x04;
constexpr uint16_t faVolumeID = 0x08;
constexpr uint16_t faDirectory = 0x10;
constexpr uint16_t faArchive = 0x20;
// Not a DOS attribute: the host's execute permission, kept in an archive
// entry's attribute word so that programs stay programs. It is bit 15, the
// top of the word's high byte, because of what older readers do with the
// word. DOS attributes are one byte (the six bits above), and this system's
// readers have always kept only faReadOnly of the word, so the bit changes
// nothing for them; a reader that hands the whole word to Windows'
// SetFileAttributes passes 0x8000, an attribute (integrity stream) that the
// call cannot set, where a bit such as 0x100 would mark the file temporary.
// Listings that show the six DOS letters show the same letters.
constexpr uint16_t faExecutable = 0x8000;
// Not a DOS attribute either: "private", set when the host file granted
// others nothing. Extraction then grants the owner's permissions alone, so a
// file never comes back more open than it was packed: 600 and 700 come back
// as they were, 640 as 600 and 750 as 700 (group access is narrowed, never
// widened). Bit 14 is one that SetFileAttributes cannot set either, so older
// readers are unaffected in the same way as by faExecutable.
constexpr uint16_t faPrivate = 0x4000;

// What a created file must not be, and how its folders are reached.
struct TCreateGuard {
    // A leading part of the path that the caller vouches for (a folder it
    // chose); links in it are followed. Every folder after it is opened
    // without following a link (dos_walk.h), and a link there refuses the
    // file. Empty: nothing is vouched for, the walk starts at the root or
    // the current folder.
    std::string_view Trusted;
    // A file that is being read (the archive): a target that is this very
    // file, by another name or a hard link, is refused.
    const TFileStream* NotThis = nullptr;
    // Only the owner may read or write the file from its creation on (0600
    // on POSIX, before the umask): an entry marked faPrivate is never
    // readable by others, not even while it is being written.
    bool OwnerOnly = false;
};

// Creates a file for reading and writing, replacing a regular file (also a
// read-only one) or a symbolic link at that name without ever writing
// through a link: the old name is removed and the file is created
// exclusively, as tar does. Refused with EFOpenError naming the path: a
// directory, a FIFO, device or socket at the name; the guard's file; a link
// in a folder of the path after the trusted part.
std::unique_ptr<TFileStream> DosCreateFile(std::string_view path, const TCreateGuard& guard);
// The same with the path's own folder vouched for (a name the caller made).
std::unique_ptr<TFileStream> DosCreateFile(std::string_view path);

// Opens a file for reading only, with exclusive sharing: while it is open a
// second exclusive opener fails (an advisory lock).
std::unique_ptr<TFileStream> DosOpenExclusive(std::string_view path);

// True when path names an existing entry that is not a directory (a
// symbolic link counts as itself, not as what it points to).
bool DosFileExists(std::string_view path);
// The size of that entry; EInOutError when it cannot be had.
int64_t DosFileSize(std::string_view path);

// Removes a file; false when it could not be removed.
bool DosDeleteFile(std::string_view path);

// Sets the modification time of an open file to a packed DOS date and time
// (local time). A value that is not a date leaves the time as it is.
void DosSetFileDate(TFileStream& file, int32_t dosDateTime);

// faReadOnly removes every write permission; without it the owner may
// write. faExecutable adds the execute permission wherever the file may be
// read (and never takes one away); faPrivate then leaves the owner's
// permissions alone. The other attribute bits are kept nowhere.
void DosSetAttributes(std::string_view path, uint16_t attributes);
// The same through an open file, whatever has become of its name since.
void DosSetAttributes(TFileStream& file, uint16_t attributes);
// faDirectory for a directory, faArchive for anything else, plus
// faReadOnly when the owner may not write.
uint16_t DosGetAttributes(std::string_view path);

// Creates one directory; its parent must exist. Folders of the path after
// the trusted part (see TCreateGuard) are reached without following links;
// a link among them is EFOpenError naming the path, any other failure
// EInOutError. ownerOnly: only the owner may enter it (0700 on POSIX).
void DosCreateDirectory(std::string_view path, std::string_view trusted = {}, bool ownerOnly = false);

}  // namespace stowix
