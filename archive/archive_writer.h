// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// TArchiveWriter: assembles an archive, entry by entry, into a seekable
// stream.
//
// The archive header goes first as 21 zero bytes and is filled in by Finish,
// so an archive that was never finished has no signature and cannot pass for
// a complete one. Each entry header is written after its data, by seeking
// back. Coding goes through the component's RunCodec in compress mode: the
// component's Key locks every entry that has a method (a stored entry can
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

class TArchiveWriter {
public:
    // The archive begins at dest's current position. archiveMethod chooses
    // the method ID of the archive header.
    TArchiveWriter(TStowix& component, TStream& dest, uint8_t archiveMethod);
    TArchiveWriter(const TArchiveWriter&) = delete;
    TArchiveWriter& operator=(const TArchiveWriter&) = delete;

    bool ScrambleLocked = true;
    // AddFile and CodeFile store a modification time later than this host
    // time stamp as this one (for reproducible archives: SOURCE_DATE_EPOCH).
    std::optional<std::time_t> LatestFileTime;
    // Host dates become DOS dates in universal time instead of local time,
    // so that the bytes do not depend on the time zone.
    bool DatesInUtc = false;

    // Adds size bytes from source's position. name: at most 255 bytes, stored
    // as given (the reader treats "\" as its separator). Method 3 calls the
    // component's OnCompress (see below).
    TWriterEntry AddStream(TStream& source, int64_t size, std::string_view name, uint8_t method, int32_t dosDateTime,
                           uint16_t attributes);
    // Adds a host file with its modification time, its read-only state and
    // its owner's execute permission.
    TWriterEntry AddFile(const std::string& hostPath, std::string_view name, uint8_t method);
    // Adds a host folder as a folder entry: the directory attribute (with
    // faPrivate when it grants others nothing), its modification time and
    // no data. Meant for a folder that holds nothing stored: readers that
    // do not know such entries make an empty file of the name.
    TWriterEntry AddFolder(const std::string& hostPath, std::string_view name);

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
    void Finish();

    int32_t TotalSize() const { return totalSize_; }
    int EntryCount() const { return entries_; }

private:
    TWriterEntry CodeStream(TStream& source, int64_t size, std::string_view name, uint8_t method, int32_t dosDateTime,
                            uint16_t attributes, TStream& dest, bool progress) const;
    void CheckRoomFor(int64_t size, std::string_view name) const;
    void WriteHeader(const TWriterEntry& entry);
    int32_t WriteData(TStream& dest, TStream& source, int32_t size, uint8_t method, int32_t& checksum,
                      bool& storedInstead, bool progress) const;

    TStowix& component_;
    TStream& dest_;
    uint8_t archiveMethod_;
    int64_t start_ = 0;
    int32_t totalSize_ = 0;
    int entries_ = 0;
};

// The custom method (3) through OnCompress: the handler is called with
// source at the entry's first byte, Outputsize = the entry's size and
// CompressID = the archive's ID. It reads exactly that many bytes from
// source, writes the coded bytes to dest, and sets checksum to the byte sum
// of the bytes it read. What it wrote is the entry's stored data.

}  // namespace stowix
