// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Reading and checking the archive and entry headers.

#include <algorithm>
#include <array>

#include "archive/methods.h"
#include "archive/stowix.h"
#include "platform/rtl/streams.h"

namespace stowix {

// Reads the headers of an archive from a stream and refuses what does not belong there, and also
// builds the archive header that a writer stores. The two readers fail differently: a bad archive
// header raises an exception, while an incomplete or damaged entry header only returns false,
// which a walk takes as the end of the archive. Both leave the stream directly behind what they
// read, so entry headers are read after the archive header.
void TStowix::ReadArchiveHeader(TStream& Stream, TArchiveHeader& Header, ShortString& CompressID) {
    CompressID.SetLength(3);
    // The distance to the end is compared as a signed 32-bit number.
    auto left = static_cast<int32_t>(Stream.Size() - Stream.Position());
    if (left < TArchiveHeader::Size) {
        // A stream too short for a header is treated as an empty archive: total 0, no exception,
        // and no check of the method ID.
        MakeArchiveHeader(Header, CompressID, caMulti, 0);
        return;
    }
    std::array<uint8_t, TArchiveHeader::Size> bytes{};
    Stream.Read(bytes.data(), TArchiveHeader::Size);
    Header = TArchiveHeader::Unpack(bytes);
    if (Header.Signature != TArchiveHeader::SignatureBytes) throw EInvalidHeader();
    if (Header.ArchiveType != caMulti) throw EInvalidHeaderArchiveType();
    for (int i = 0; i < 3; ++i) CompressID[i] = Header.CompressID[i];
    // Called for its exception alone; the number is not used.
    MethodNumber(CompressID);
}

void TStowix::MakeArchiveHeader(TArchiveHeader& Header, const ShortString& CompressID, uint8_t ArchiveType,
                                int32_t TotalSize) const {
    Header = TArchiveHeader{};
    Header.Signature = TArchiveHeader::SignatureBytes;
    // An ID shorter than three characters is padded with zero bytes.
    for (std::size_t i = 0; i < 3; ++i) Header.CompressID[i] = i < CompressID.size() ? CompressID[i] : '\0';
    Header.TotalSize = TotalSize;
    Header.ArchiveType = ArchiveType;
    if (Key > 0) Header.Locked = 2;
}

// The built-in table is searched first, so OnRecognize is asked only about IDs that the table
// lacks and cannot redefine one of its own.
uint8_t TStowix::MethodNumber(const ShortString& CompressID) {
    for (const MethodInfo& m : Methods)
        if (CompressID == m.ID) return m.Number;
    if (OnRecognize) {
        bool recognized = false;
        OnRecognize(CompressID, recognized);
        if (recognized) return MethodCustom;
    }
    throw EUnrecognizedCompressionMethod(CompressID.str());
}

bool TStowix::ReadEntryHeader(TStream& Stream, TEntryHeader& Entry, ShortString& Name) {
    std::array<uint8_t, TEntryHeader::Size> bytes{};
    int32_t got = 0;
    while (got < TEntryHeader::Size) {
        // A read may deliver fewer bytes than asked for, so the loop goes on until the header is
        // full or nothing more comes.
        int32_t n = Stream.Read(bytes.data() + got, TEntryHeader::Size - got);
        if (n <= 0) break;
        got += n;
    }
    if (got < TEntryHeader::Size) return false;
    Entry = TEntryHeader::Unpack(bytes);
    // A length outside 0..255 cannot be a stored name: the archive ends here,
    // as it does for a truncated header.
    if (Entry.NameLength < 0 || Entry.NameLength > 255) return false;
    Name.SetLength(static_cast<std::size_t>(Entry.NameLength));
    int32_t want = Entry.NameLength;
    int32_t have = 0;
    while (have < want) {
        int32_t n = Stream.Read(&Name[static_cast<std::size_t>(have)], want - have);
        if (n <= 0) break;
        have += n;
    }
    // An empty name passes, as 0 of 0 bytes were read. When the name is cut, Entry is already
    // filled in, and ArchiveWalk uses its NameLength to say how many bytes the header needed.
    return have == want;
}

}  // namespace stowix
