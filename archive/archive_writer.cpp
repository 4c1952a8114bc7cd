// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "archive/archive_writer.h"

#include <array>
#include <vector>

#include "archive/method_coding.h"
#include "archive/methods.h"
#include "platform/dos/dos_date_time.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/open_file_facts.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/summed_copy.h"

namespace stowix {

namespace {
// Builds an archive in a seekable stream: room for the archive header is reserved first, entries
// are appended, and Finish goes back to fill the header in once the total size is known. An entry
// is either coded straight into the archive, or coded into a stream of its own and appended later
// with AddCoded. Both ways meet in CodeStream, which settles method, sizes, lock and checksum. The
// running total is kept within a signed 32-bit number, because the headers store sizes in that
// form.
void Require(bool ok, const std::string& message) {
    if (!ok) throw Exception(message);
}

std::string Quoted(std::string_view name) {
    std::string q;
    q.reserve(name.size() + 2);
    q.push_back('"');
    q.append(name);
    q.push_back('"');
    return q;
}
}  // namespace

// The archive begins wherever dest stands, which need not be offset 0. Until Finish replaces the
// placeholder its signature is all zeros, so a reader raises EInvalidHeader on an archive left
// unfinished.
TArchiveWriter::TArchiveWriter(TStowix& component, TStream& dest, uint8_t archiveMethod)
    : component_(component), dest_(dest), archiveMethod_(archiveMethod) {
    Require(FindMethod(archiveMethod) != nullptr, "Unknown method number " + std::to_string(archiveMethod));
    start_ = dest_.Position();
    std::array<uint8_t, TArchiveHeader::Size> placeholder{};
    dest_.WriteBuffer(placeholder.data(), TArchiveHeader::Size);
}

// Writes a blank entry header, the name and the data, then returns to fill in the header, since
// the compressed size and checksum are known only after coding. For a header at 21 and a 5-byte
// name, the data begin at 21 + 25 + 5 = 51.
TWriterEntry TArchiveWriter::AddStream(TStream& source, int64_t size, std::string_view name, uint8_t method,
                                       int32_t dosDateTime, uint16_t attributes) {
    // Both checks run before the first write, so a refused name, method or size leaves the archive
    // as it was.
    const MethodInfo& row = EntryMethod(name, method);
    CheckRoomFor(size, name);

    const int64_t headerAt = dest_.Position();
    std::array<uint8_t, TEntryHeader::Size> blank{};
    dest_.WriteBuffer(blank.data(), TEntryHeader::Size);
    dest_.WriteBuffer(name.data(), static_cast<int32_t>(name.size()));
    TWriterEntry r = CodeStream(source, size, name, row, dosDateTime, attributes, dest_, true);
    const int64_t end = dest_.Position();
    dest_.SetPosition(headerAt);
    WriteHeader(r);
    // The next entry is appended at the current position, so the stream must return to the end of
    // the data.
    dest_.SetPosition(end);

    totalSize_ += r.ExpandedSize;
    ++entries_;
    return r;
}

// The counterpart of CodeFile: entry is what that returned, and its header can be written at once
// because the sizes are known. The total is checked here, since CodeFile does not look at what the
// archive already holds.
TWriterEntry TArchiveWriter::AddCoded(const TWriterEntry& entry, TStream& coded) {
    CheckRoomFor(entry.ExpandedSize, entry.Name);
    WriteHeader(entry);
    dest_.WriteBuffer(entry.Name.c_str(), static_cast<int32_t>(entry.Name.size()));
    // The data are copied from offset 0, so coded must have been empty or at its start when the
    // entry was coded into it.
    coded.SetPosition(0);
    if (entry.CompressedSize > 0) dest_.CopyFrom(coded, entry.CompressedSize);
    totalSize_ += entry.ExpandedSize;
    ++entries_;
    return entry;
}

// The subtraction is done in 64 bits and cannot overflow. With 2147483000 bytes already counted,
// an entry of 647 bytes still fits and one of 648 is refused.
void TArchiveWriter::CheckRoomFor(int64_t size, std::string_view name) const {
    Require(size >= 0 && size <= INT32_MAX - static_cast<int64_t>(totalSize_),
            "Archive would exceed 2 GiB of expanded data at " + Quoted(name));
}

void TArchiveWriter::WriteHeader(const TWriterEntry& r) {
    TEntryHeader h;
    h.NameLength = static_cast<int16_t>(r.Name.size());
    h.DateTime = r.DateTime;
    h.Attributes = r.Attributes;
    h.ExpandedSize = r.ExpandedSize;
    h.CompressedSize = r.CompressedSize;
    h.Method = r.Method;
    h.Checksum = r.Checksum;
    h.Locked = r.Locked;
    auto bytes = h.Pack();
    dest_.WriteBuffer(bytes.data(), TEntryHeader::Size);
}

// The limit of 255 bytes is also the largest name length ReadEntryHeader accepts; a longer name
// would end the archive for a reader.
const MethodInfo& TArchiveWriter::EntryMethod(std::string_view name, uint8_t method) {
    Require(name.size() <= ShortString::MaxLength, "Name too long to store (" + std::to_string(name.size()) +
                                                       " bytes, at most 255): " + Quoted(name));
    const MethodInfo* row = FindMethod(method);
    Require(row != nullptr, "Unknown method number " + std::to_string(method) + " for " + Quoted(name));
    return *row;
}

// Codes source into dest from its current position and returns the finished entry, without
// touching the archive's total or entry count. That lets it serve both the archive stream and a
// separate one.
TWriterEntry TArchiveWriter::CodeStream(TStream& source, int64_t size, std::string_view name, const MethodInfo& method,
                                        int32_t dosDateTime, uint16_t attributes, TStream& dest,
                                        bool progress) const {
    // Repeated here for CodeFile, which does not go through CheckRoomFor; the cast to 32 bits
    // below depends on it.
    Require(size >= 0 && size <= INT32_MAX, "Archive would exceed 2 GiB of expanded data at " + Quoted(name));

    TWriterEntry r;
    r.Name = ShortString(name);
    r.RequestedMethod = method.Number;
    r.DateTime = dosDateTime;
    r.Attributes = attributes;
    r.ExpandedSize = static_cast<int32_t>(size);

    const int64_t dataAt = dest.Position();
    int32_t sum = 0;
    r.Method = static_cast<uint8_t>(WriteData(dest, source, r.ExpandedSize, method, sum, r.StoredInstead, progress));
    r.CompressedSize = static_cast<int32_t>(dest.Position() - dataAt);

    // Stored entries are copied as they are: a lock would mean nothing there.
    if (component_.Key != 0 && r.Method != MethodStored) {
        // Decided by the method actually used: an entry that fell back to stored gets no lock even
        // when a key is set. A custom method gets 1 at most, because its handler does the coding
        // and the key is not applied here.
        r.Locked = (ScrambleLocked && r.Method != MethodCustom) ? 2 : 1;
        // Added as unsigned so that the sum wraps around instead of overflowing a signed number,
        // which C++ leaves undefined.
        sum = static_cast<int32_t>(static_cast<uint32_t>(sum) + static_cast<uint32_t>(component_.Key));
    }
    r.Checksum = sum;
    return r;
}

// Returns the number of the method that really coded the data, which can differ from the one asked
// for. Both start positions are kept so that a failed compression can begin again as a plain copy.
int32_t TArchiveWriter::WriteData(TStream& dest, TStream& source, int32_t size, const MethodInfo& method,
                                  int32_t& checksum, bool& storedInstead, bool progress) const {
    const int64_t sourceAt = source.Position();
    const int64_t dataAt = dest.Position();
    switch (method.Coding) {
    case MethodCoding::Stored:
        checksum = CopySummed(dest, source, size);
        return MethodStored;
    case MethodCoding::Host: {
        Require(static_cast<bool>(component_.OnCompress), "The custom method needs an OnCompress handler");
        // The handler is given the ID of the archive's method, the same one Finish puts into the
        // archive header.
        ShortString id(Methods[archiveMethod_].ID);
        int32_t outputSize = size;
        checksum = 0;
        component_.OnCompress(dest, source, id, outputSize, checksum);
        return MethodCustom;
    }
    case MethodCoding::Codec: break;
    }
    // Settings of its own, so that a lock without scrambling codes with no
    // key, and the component's output limits (meant for its own RunCodec
    // callers) do not apply; the level is the component's.
    CodingFrame::Settings settings;
    settings.SourceSize = size;
    // Without scrambling the codec gets key 0, and the key then shows only in the checksum and in
    // a Locked value of 1.
    settings.Key = ScrambleLocked ? component_.Key : 0;
    if (progress) settings.Progress = component_.OnShowProgress;
    try {
        checksum = CompressWithMethod(method, dest, source, std::move(settings), component_.CompressionLevel);
    } catch (const EUnableToCompress&) {
        // The coded bytes written so far are fewer than size, so the stored
        // copy covers every one of them.
        source.SetPosition(sourceAt);
        dest.SetPosition(dataAt);
        // Tells the caller about the fallback; RequestedMethod still holds the method that was
        // asked for.
        storedInstead = true;
        checksum = CopySummed(dest, source, size);
        return MethodStored;
    }
    // The header records size as the expanded size, so a file that shrank while being read must
    // fail here rather than leave an entry that expands to something else.
    if (source.Position() - sourceAt != size) throw EReadError("Input ended early or changed while it was read");
    return method.Number;
}

namespace {
// A host file opened for adding, with its DOS date (a time after latest
// taken as latest) and attributes.
// The DOS date of a host modification time: a time after latest is taken
// as latest.
int32_t StoredDate(std::time_t mtime, const std::optional<std::time_t>& latest, bool utc, bool& clamped) {
    // Lowering the time to latest does not set clamped by itself; that flag is left to the
    // conversion into a DOS date.
    if (latest && mtime > *latest) mtime = *latest;
    return static_cast<int32_t>(TDosDateTime::FromUnixTime(mtime, utc, clamped).Packed);
}

// Stream is opened before the constructor's body runs, and the facts are asked of the open file
// rather than of its path. Date, size and attributes therefore belong to the very file whose bytes
// are read, even if the path is replaced meanwhile.
struct HostFile {
    HostFile(const std::string& path, const std::optional<std::time_t>& latest, bool utc)
        : Stream(path, TFileStream::fmOpenRead) {
        TOpenFileFacts facts;
        if (!FactsOfOpenFile(Stream, facts) || !facts.Regular)
            throw EFOpenError("Cannot add " + Quoted(path) + ": not a regular file");
        Date = StoredDate(facts.Modified, latest, utc, DateClamped);
        Attributes = faArchive;
        if (!facts.OwnerWrites) Attributes |= faReadOnly;
        // A program keeps its execute permission (faExecutable says why the
        // bit is safe for readers that do not know it).
        if (facts.OwnerRuns) Attributes |= faExecutable;
        // A file that grants others nothing comes back as private as it was.
        if (facts.OthersGetNothing) Attributes |= faPrivate;
        Size = facts.Size;
    }
    TFileStream Stream;
    int32_t Date = 0;
    bool DateClamped = false;
    uint16_t Attributes = 0;
    int64_t Size = 0;
};
}  // namespace

// AddStream knows no host path, so a read error is raised again with the path in front. Other
// exceptions pass through unchanged.
TWriterEntry TArchiveWriter::AddFile(const std::string& hostPath, std::string_view name, uint8_t method) {
    HostFile file(hostPath, LatestFileTime, DatesInUtc);
    try {
        TWriterEntry e = AddStream(file.Stream, file.Size, name, method, file.Date, file.Attributes);
        e.DateClamped = file.DateClamped;
        return e;
    } catch (const EReadError& e) {
        throw EReadError(Quoted(hostPath) + ": " + e.Message());
    }
}

// Does the reading and coding of AddFile but writes into coded instead of the archive. The entry
// becomes part of the archive only when it is handed to AddCoded.
TWriterEntry TArchiveWriter::CodeFile(const std::string& hostPath, std::string_view name, uint8_t method,
                                      TStream& coded, bool progress) const {
    HostFile file(hostPath, LatestFileTime, DatesInUtc);
    const MethodInfo& row = EntryMethod(name, method);
    try {
        TWriterEntry e = CodeStream(file.Stream, file.Size, name, row, file.Date, file.Attributes, coded, progress);
        e.DateClamped = file.DateClamped;
        return e;
    } catch (const EReadError& e) {
        throw EReadError(Quoted(hostPath) + ": " + e.Message());
    }
}

// Stores a folder as an entry without data. The empty stream gives it an expanded size of 0, which
// IsFolder requires along with the directory attribute.
TWriterEntry TArchiveWriter::AddFolder(const std::string& hostPath, std::string_view name) {
    TOpenFileFacts facts;
    if (!FactsOfPath(hostPath, facts) || !facts.Folder)
        throw EFOpenError("Cannot add " + Quoted(hostPath) + ": not a folder");
    bool clamped = false;
    const int32_t date = StoredDate(facts.Modified, LatestFileTime, DatesInUtc, clamped);
    uint16_t attributes = faDirectory;
    if (facts.OthersGetNothing) attributes |= faPrivate;  // as for files: others get nothing
    TMemoryStream nothing;
    TWriterEntry e = AddStream(nothing, 0, name, MethodStored, date, attributes);
    e.DateClamped = clamped;
    return e;
}

// Gives the bare DOS value for callers that need not know whether the date had to be clamped.
int32_t DosDateTimeOf(std::time_t time, bool utc) {
    bool clamped = false;
    return static_cast<int32_t>(TDosDateTime::FromUnixTime(time, utc, clamped).Packed);
}

// Call it once the last entry has been added: the total and the archive's method ID go into the
// space reserved by the constructor. The stream is then put back behind the last entry, so a
// caller can go on writing after the archive.
void TArchiveWriter::Finish() {
    const int64_t end = dest_.Position();
    TArchiveHeader h;
    component_.MakeArchiveHeader(h, ShortString(Methods[archiveMethod_].ID), caMulti, totalSize_);
    auto bytes = h.Pack();
    dest_.SetPosition(start_);
    dest_.WriteBuffer(bytes.data(), TArchiveHeader::Size);
    dest_.SetPosition(end);
}

}  // namespace stowix
