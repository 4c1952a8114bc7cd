// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// TArchiveWriter: assembles an archive, entry by entry, into a seekable
// stream: the writing side of the component's public surface.
//
//     TStowix component;
//     component.Key = 0;                 // or a key: entries with a method need it to expand
//     component.CompressionLevel = 9;    // lh5's level, 1 fastest .. 9 smallest; 0 its default (6)
//     TFileStream out("files.arc", TFileStream::fmCreate);
//     TArchiveWriter writer(component, out, MethodLH5);
//     writer.AddFile("notes/a.txt", "notes\\a.txt", MethodLH5);    // a host file, by its host path
//     TMemoryStream text(...);
//     writer.AddStream(text, text.Size(), "b.txt", MethodRLE, DosDateTimeOf(std::time(nullptr)), 0x20);
//     writer.Finish();                   // the archive is complete only now
//
// Settings come from the component at each entry, so they may change between
// entries: Key, CompressionLevel (see method_names.h for the levels a method
// takes), OnShowProgress (the entry's progress) and OnCompress (method 3).
// Methods are the numbers of stowix_types.h; MethodOfName (method_names.h)
// finds one by its name. A stored name is at most 255 bytes with "\"
// between folders, relative to the archive's root; UTF-8 is what readers
// expect. A "/" is stored as it is, and readers that are not this library
// may take it for part of a name. Failures raise (an unknown method, a name
// too long, a file that cannot be read, more than 2 GiB of expanded data);
// the stream then holds an archive that was never finished. The key only
// scrambles the entries (see below): it is no encryption. Entries without
// data (empty files, folder entries) belong in front of the first entry
// with data: readers stop once the entries read hold the archive's total
// size, so one added behind the last entry with data is never seen.
//
// The archive header goes first as 21 zero bytes and is filled in by Finish,
// so an archive that was never finished has no signature and cannot pass for
// a complete one. Each entry header is written after its data, by seeking
// back. Coding goes through the coding layer (method_coding.h) with the
// component's key: it locks every entry that has a method (a stored entry can
// hold no lock), and locked entries are scrambled (Locked 2) unless
// ScrambleLocked is off (Locked 1). A method whose output would not be
// smaller than the input stores the entry instead, and says so in its result.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "archive/stowix.h"

namespace stowix {

class TStream;
struct MethodInfo;
class TArchiveWriter;

// What became of one entry.
struct TWriterEntry {
    ShortString Name;
    uint8_t RequestedMethod = 0;
    uint8_t Method = 0;           // as stored; 0 when the method could not compress
    bool StoredInstead = false;   // the requested method gave up with EUnableToCompress
    int32_t DateTime = 0;
    uint16_t Attributes = 0;
    int32_t ExpandedSize = 0;
    int32_t CompressedSize = 0;
    int32_t Checksum = 0;         // as stored: the byte sum, plus the key when locked
    int32_t Locked = 0;
    bool DateClamped = false;     // the host date lay outside 1980..2107 and was clamped
};

// What a front end adds host files through, whatever the destination: the
// seekable writer below, or PipedArchive (piped_archive.h) for a pipe.
class ArchiveFileWriter {
public:
    virtual ~ArchiveFileWriter() = default;
    // Adds a host file with its modification time, its read-only state and
    // its owner's execute permission.
    virtual TWriterEntry AddFile(const std::string& hostPath, std::string_view name, uint8_t method) = 0;
    // Adds a host folder as a folder entry: the directory attribute (with
    // faPrivate when it grants others nothing), its modification time and
    // no data. Meant for a folder that holds nothing stored: readers that
    // do not know such entries make an empty file of the name.
    virtual TWriterEntry AddFolder(const std::string& hostPath, std::string_view name) = 0;
    // Completes the archive; the stream is left at its end.
    virtual void Finish() = 0;
    // The writer that can code entries side by side (parallel_compress.h);
    // null where the entries must go out one at a time.
    virtual TArchiveWriter* SideBySide() { return nullptr; }

    // AddFile (and CodeFile) store a modification time later than this
    // host time stamp as this one (for reproducible archives:
    // SOURCE_DATE_EPOCH).
    std::optional<std::time_t> LatestFileTime;
    // Host dates become DOS dates in universal time instead of local time,
    // so that the bytes do not depend on the time zone.
    bool DatesInUtc = false;
};

class TArchiveWriter : public ArchiveFileWriter {
public:
    // The archive begins at dest's current position. archiveMethod chooses
    // the method ID of the archive header.
    TArchiveWriter(TStowix& component, TStream& dest, uint8_t archiveMethod);
    TArchiveWriter(const TArchiveWriter&) = delete;
    TArchiveWriter& operator=(const TArchiveWriter&) = delete;

    bool ScrambleLocked = true;

    // Adds size bytes from source's position. name: at most 255 bytes, stored
    // as given (the reader treats "\" as its separator). dosDateTime: packed
    // (DosDateTimeOf below). attributes: the attribute word that
    // ListedEntry describes (0x20 archive for a plain file). Method 3 calls
    // the component's OnCompress (see below).
    TWriterEntry AddStream(TStream& source, int64_t size, std::string_view name, uint8_t method, int32_t dosDateTime,
                           uint16_t attributes);
    TWriterEntry AddFile(const std::string& hostPath, std::string_view name, uint8_t method) override;
    TWriterEntry AddFolder(const std::string& hostPath, std::string_view name) override;
    TArchiveWriter* SideBySide() override { return this; }

    // Coding apart from appending, for coding entries side by side (see
    // parallel_compress.h). CodeFile codes a host file as AddFile would, its
    // stored bytes to coded (from its position), and reports the entry; it
    // changes nothing in the writer, and with progress false and a method
    // other than 3 it may run on several threads at once. AddCoded appends
    // such an entry with the CompressedSize bytes from coded's start; the
    // archive is then byte for byte the one AddFile would have made.
    TWriterEntry CodeFile(const std::string& hostPath, std::string_view name, uint8_t method, TStream& coded,
                          bool progress) const;
    TWriterEntry AddCoded(const TWriterEntry& entry, TStream& coded);

    // Writes the archive header with the total size; the stream is left at
    // the end of the archive.
    void Finish() override;

    int32_t TotalSize() const { return totalSize_; }
    int EntryCount() const { return entries_; }

private:
    // The method's row, once per entry, with the name's length checked.
    static const MethodInfo& EntryMethod(std::string_view name, uint8_t method);
    TWriterEntry CodeStream(TStream& source, int64_t size, std::string_view name, const MethodInfo& method,
                            int32_t dosDateTime, uint16_t attributes, TStream& dest, bool progress) const;
    void CheckRoomFor(int64_t size, std::string_view name) const;
    void WriteHeader(const TWriterEntry& entry);
    int32_t WriteData(TStream& dest, TStream& source, int32_t size, const MethodInfo& method, int32_t& checksum,
                      bool& storedInstead, bool progress) const;

    TStowix& component_;
    TStream& dest_;
    uint8_t archiveMethod_;
    int64_t start_ = 0;
    int32_t totalSize_ = 0;
    int entries_ = 0;
};

// The packed DOS date and time of a host time stamp, in local time or in
// universal time (utc: the bytes then do not depend on the time zone);
// times outside 1980..2107 become its first or last second.
int32_t DosDateTimeOf(std::time_t time, bool utc = false);

// The custom method (3) through OnCompress: the handler is called with
// source at the entry's first byte, Outputsize = the entry's size and
// CompressID = the archive's ID. It reads exactly that many bytes from
// source, writes the coded bytes to dest, and sets checksum to the byte sum
// of the bytes it read. What it wrote is the entry's stored data.

}  // namespace stowix
