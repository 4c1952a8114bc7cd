// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// TStowix, the archive component: settings (published properties), events,
// and the operations that read archives and run the coding frame.
//
// A new instance has every field zero, empty or unassigned; the host sets the
// published properties afterwards. The component holds nothing but its
// settings and ElapsedTicks between calls.

#include <cstdint>
#include <functional>
#include <string_view>

#include "archive/archive_format.h"
#include "archive/stowix_errors.h"
#include "archive/stowix_types.h"
#include "platform/rtl/component.h"
#include "platform/rtl/short_string.h"
#include "platform/rtl/string_list.h"

namespace stowix {

class TStream;
class CodingFrame;

class TStowix : public TComponent {
public:
    // ---- published properties, in their stored order ----
    TStowixEvent OnCompress;
    TExpandEvent OnExpand;
    TFilenameCheckEvent OnCheckFile;
    TRecognizeEvent OnRecognize;
    TShowProgressEvent OnShowProgress;
    // A host path, of any length (only what an archive stores is held to
    // 255 bytes).
    const std::string& TargetPath() const { return targetPath_; }
    void SetTargetPath(std::string_view Value);
    bool MakeDirectories = false;
    bool ExceptionOnFileError = false;
    int32_t Key = 0;
    bool CheckSpaceBeforeExpand = false;
    // False: a stored name that would leave TargetPath (a ".." part, a
    // leading "\" or a drive) is refused with EUnsafeEntryName. True: such
    // names are used as they are, for hosts whose archives need them.
    bool AllowUnsafePaths = false;
    // False: stored entries (method 0) are copied unchecked, as the format
    // has always had it. True: their byte sum is checked like any other
    // entry's (the sum, or the sum plus Key when locked).
    bool CheckStoredSums = false;

    // ---- not published ----
    int32_t ElapsedTicks = 0;
    // Compress mode: the output may hold SourceSize - OutputReserve bytes,
    // or any number when NoOutputLimit is set.
    int32_t OutputReserve = 0;
    bool NoOutputLimit = false;
    // Compress mode: the level (1 fastest .. 9 smallest) of a method that
    // has levels (lh5); 0 is the method's default level. Methods without
    // levels ignore it.
    int CompressionLevel = 0;

    // ---- archive format ----
    void ReadArchiveHeader(TStream& Stream, TArchiveHeader& Header, ShortString& CompressID);
    void MakeArchiveHeader(TArchiveHeader& Header, const ShortString& CompressID, uint8_t ArchiveType,
                           int32_t TotalSize) const;
    uint8_t MethodNumber(const ShortString& CompressID);
    bool ReadEntryHeader(TStream& Stream, TEntryHeader& Entry, ShortString& Name);

    // ---- coding frame ----
    void ExpandStream(TStream& Dest, TStream& Source, int32_t SourceSize, int32_t DestSize, int32_t Checksum,
                      uint8_t Method, const ShortString& CompressID, int32_t Locked);
    void RunCodec(TStream& Dest, TStream& Source, int32_t SourceSize, int32_t DestSize, uint8_t Method,
                  int32_t& Checksum, TCProcessMode Mode, bool Scramble);

    // ---- expansion driver ----
    void ExpandFile(const ShortString& FileName, TStringList* FileList);
    void ExpandFromStream(TStream& Stream, TStringList* FileList);
    static bool NameInList(const TStringList& List, const ShortString& Name);
    int32_t SpaceAvailable(std::string_view Path);
    static bool DirectoryPresent(std::string_view Dir);
    // Folders of Dir after Trusted (a leading part the host vouches for)
    // are made and reached without following links (EFOpenError for one).
    static void MakeDirectoryPath(std::string Dir, std::string_view Trusted = {});

private:
    std::string targetPath_;
};

}  // namespace stowix
