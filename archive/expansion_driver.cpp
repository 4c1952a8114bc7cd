// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The expansion driver: walks an archive's entries and turns each selected
// one into a file below TargetPath, with its date and attributes; a folder
// entry (TEntryHeader::IsFolder) becomes a folder, for its owner alone when
// faPrivate is set.
//
// The running total counts the expanded sizes of entries expanded and of
// entries left out by the file list; entries skipped by OnCheckFile or by a
// file that cannot be created do not count. The loop ends at the first
// incomplete entry header or once the total has reached the header's
// TotalSize (tested after the next header has been read): the archive walk
// keeps it, in 64 bits.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "archive/archive_walk.h"
#include "archive/entry_names.h"
#include "archive/stowix.h"
#include "platform/dos/disk_free.h"
#include "platform/dos/directory_exists.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_path.h"
#include "platform/rtl/streams.h"

namespace stowix {

namespace {

std::string DropTrailingSeparator(std::string dir) {
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir;
}

// A folder present already is left as it is.
void MakeFolderEntry(const std::string& path, std::string_view trusted, bool ownerOnly) {
    const std::string dir = DropTrailingSeparator(path);
    if (dir.empty() || TStowix::DirectoryPresent(dir)) return;
    TStowix::MakeDirectoryPath(DosDirectoryPart(dir), trusted);
    DosCreateDirectory(dir, trusted, ownerOnly);
}
}  // namespace

void TStowix::ExpandFile(const ShortString& FileName, TStringList* FileList) {
    std::unique_ptr<TFileStream> archive = DosOpenExclusive(FileName);
    ExpandFromStream(*archive, FileList);
}

void TStowix::ExpandFromStream(TStream& Stream, TStringList* FileList) {
    TStringList ExpandedNames;
    // A header cut short ends the archive quietly; so does reaching the
    // total. What may follow is not the driver's concern.
    ArchiveWalk walk(*this, Stream);
    const ShortString& CompressID = walk.CompressID();

    // Nothing is written over the archive itself, by any name.
    const auto* archiveFile = dynamic_cast<const TFileStream*>(&Stream);

    WalkedEntry walked;
    const TEntryHeader& Entry = walked.Header;
    const ShortString& Name = walked.Name;
    while (walk.Next(walked)) {
        // Skipped data are never read.
        if (FileList && !NameInList(*FileList, Name)) {
            walk.SkipData(walked);
            walk.Count(walked);
            continue;
        }
        const bool fromRoot = !Name.empty() && Name[0] == '\\';
        // No host file can carry such a name: the host would cut it and
        // write what is left, another name than the one stored.
        if (Name.view().find('\0') != std::string_view::npos) throw EUnsafeEntryName(Name, "its name holds a NUL byte");
        // Windows would drop a trailing dot or space and write another
        // entry's file (the setup program's, say) instead.
        if (HostAltersName(Name.view()))
            throw EUnsafeEntryName(Name, "a part of its name ends in a dot or a space, which this system drops");
        if (!AllowUnsafePaths && IsUnsafeEntryName(Name)) throw EUnsafeEntryName(Name);
        // The host path is as long as it needs to be.
        std::string path = fromRoot ? EntryHostName(Name).str() : TargetPath() + EntryHostName(Name).str();
        if (OnCheckFile) {
            OnCheckFile(path, cpExpand);
            if (path.empty()) {
                walk.SkipData(walked);
                continue;
            }
            if (path == "*") break;
        }
        // The host chose TargetPath and vouches for its folders; below it
        // the stored name decides, and no link there is followed. A path
        // that OnCheckFile moved elsewhere is walked from its root.
        const std::string_view trusted =
            std::string_view(path).substr(0, TargetPath().size()) == TargetPath() ? std::string_view(TargetPath())
                                                                                   : std::string_view();
        if (Entry.IsFolder()) {
            // A folder that held nothing: made (with the folders above it,
            // whatever MakeDirectories says, as it is the entry itself), its
            // data, which a writer leaves empty, skipped.
            try {
                MakeFolderEntry(path, trusted, (Entry.Attributes & faPrivate) != 0);
            } catch (const Exception&) {
                if (ExceptionOnFileError) throw;
            }
            walk.SkipData(walked);
            ExpandedNames.Add(path);
            continue;
        }
        if (SpaceAvailable(path) < Entry.ExpandedSize) throw EInsufficientDiskSpace(path);

        std::unique_ptr<TFileStream> file;
        try {
            if (MakeDirectories) MakeDirectoryPath(DosDirectoryPart(path), trusted);
            // A private entry is its owner's alone from the first byte on.
            file = DosCreateFile(path, TCreateGuard{trusted, archiveFile, (Entry.Attributes & faPrivate) != 0});
        } catch (const EFOpenError&) {
            if (ExceptionOnFileError) throw;
            walk.SkipData(walked);
            continue;
        }

        // Where the next entry begins, whatever the codec leaves unread of
        // this one's data (padding behind a stream, a custom entry nobody
        // expands): the entries lie back to back.
        const int64_t dataEnd = walked.DataEnd();
        try {
            try {
                ExpandStream(*file, Stream, Entry.CompressedSize, Entry.ExpandedSize, Entry.Checksum, Entry.Method,
                             CompressID, Entry.Locked);
                if (Stream.Position() < dataEnd) Stream.SetPosition(dataEnd);
            } catch (const EInvalidKey&) {
                file.reset();
                DosDeleteFile(path);
                throw;
            }
            DosSetFileDate(*file, Entry.DateTime);
            ExpandedNames.Add(path);
        } catch (...) {
            // The file keeps what was written and gets its attributes; the
            // first failure is the one reported.
            if (file) {
                try {
                    DosSetAttributes(*file, Entry.Attributes);
                } catch (const Exception&) {
                }
                file.reset();
            }
            throw;
        }
        // Through the handle, as the date: the name may have been swapped
        // for a link since the file was created.
        DosSetAttributes(*file, Entry.Attributes);
        file.reset();
        walk.Count(walked);
    }
    if (FileList) FileList->Assign(ExpandedNames);
}

bool TStowix::NameInList(const TStringList& List, const ShortString& Name) {
    return std::any_of(List.begin(), List.end(), [&](const ShortString& item) { return SameTextAscii(item, Name); });
}

int32_t TStowix::SpaceAvailable(std::string_view Path) {
    constexpr int64_t Largest = INT32_MAX;
    if (!CheckSpaceBeforeExpand) return INT32_MAX;
    // Asked of the volume that holds the target path itself: every drive
    // letter is the host's root here, and the target folder may be a mount
    // point of its own.
    int64_t free = DosDiskFreeOfPath(Path);
    int64_t result = free >= 0 ? std::min(free, Largest) : Largest;
    // A file of that name will be replaced, so its space counts as free. The
    // host's names are case-sensitive: the path is taken as it is.
    if (result < Largest && DosFileExists(Path)) result = std::min(result + DosFileSize(Path), Largest);
    return static_cast<int32_t>(result);
}

bool TStowix::DirectoryPresent(std::string_view Dir) { return DirectoryExists(Dir); }

// Stops at the root ("\" becomes empty) and at a bare drive ("c:", also
// from "c:\"), which are never made; any other folder is, however short
// its name.
void TStowix::MakeDirectoryPath(std::string Dir, std::string_view Trusted) {
    if (Dir.empty()) return;
    Dir = DropTrailingSeparator(std::move(Dir));
    if (Dir.empty() || (Dir.size() == 2 && Dir[1] == ':') || DirectoryPresent(Dir)) return;
    std::string parent = DosDirectoryPart(Dir);
    // A name that ends in ":" ("x\c:") is its own directory part; take the
    // part before it so that every step is shorter than the last.
    if (parent.size() >= Dir.size()) parent = DosDirectoryPart(std::string_view(Dir).substr(0, Dir.size() - 1));
    MakeDirectoryPath(parent, Trusted);
    try {
        DosCreateDirectory(Dir, Trusted);
    } catch (const Exception&) {
        // Another thread expanding the same archive (or another program)
        // may have made it since it was looked for.
        if (DirectoryPresent(Dir)) return;
        throw;
    }
}

}  // namespace stowix
