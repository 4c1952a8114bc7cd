// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// --list and --check: the payload seen from outside, without running it.
// Both read the file through the same layout and blob views as the run, so
// what they accept is what a run would find.

#include "payload/payload_report.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "archive/archive_cut.h"
#include "archive/archive_walk.h"
#include "archive/stowix.h"
#include "platform/dos/dos_date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/hex_escape.h"
#include "platform/rtl/utf8.h"
#include "platform/rtl/streams.h"
#include "payload/blob_stream.h"
#include "payload/payload_layout.h"
#include "payload/payload_seal.h"
#include "payload/pe_manifest.h"
#include "payload/stub_marker.h"

namespace stowix {

namespace payload {
namespace {

using Entry = WalkedEntry;

// The archive's entries as the expansion driver walks them: it stops once
// the expanded sizes reach the header's total. Problem is empty when the
// walk ended where the header says and every entry's data are there.
struct Walk {
    ShortString CompressID;
    int32_t TotalSize = 0;
    std::vector<Entry> Entries;
    std::string Problem;
    bool Cut = false;  // the Problem is where the archive is cut short
};

std::string Shown(const ShortString& stored);

Walk WalkArchive(TStowix& c, TStream& blob) {
    Walk w;
    if (blob.Size() < TArchiveHeader::Size) {
        w.Problem = "the archive is shorter than an archive header";
        return w;
    }
    std::optional<ArchiveWalk> walk;
    try {
        blob.SetPosition(0);
        walk.emplace(c, blob);
    } catch (const Exception& e) {
        w.Problem = "the archive: " + e.Message();
        return w;
    }
    w.CompressID = walk->CompressID();
    w.TotalSize = walk->Header().TotalSize;
    Entry e;
    while (walk->Next(e)) {
        const TEntryHeader& h = e.Header;
        if (e.HasNegativeSize()) {
            w.Problem = "the entry header of \"" + e.Name.str() + "\" gives a negative size";
            return w;
        }
        if (const ArchiveCut cut = DataCut(*walk, e, w.Entries.size() + 1)) {
            w.Problem = CutText(cut, Shown(e.Name));
            w.Cut = true;
            return w;
        }
        if (h.Method == MethodStored && h.CompressedSize != h.ExpandedSize) {
            w.Problem = "the entry header of \"" + e.Name.str() + "\" gives a stored entry of " +
                        std::to_string(h.CompressedSize) + " bytes that expands to " + std::to_string(h.ExpandedSize);
            return w;
        }
        w.Entries.push_back(e);
        walk->Count(e);
        walk->SkipData(e);
    }
    // A writer's total is the sum of the entries' sizes; more is a damaged
    // size that the expansion would trip over.
    const int64_t running = walk->Counted();
    if (running > w.TotalSize)
        w.Problem = "the entries give " + std::to_string(running) + " bytes, more than the " +
                    std::to_string(w.TotalSize) + " its header gives";
    else if (const ArchiveCut cut = EndCut(*walk, w.Entries.size())) {
        w.Problem = CutText(cut, w.Entries.empty() ? std::string() : Shown(w.Entries.back().Name));
        w.Cut = true;
    }
    return w;
}

const char* MethodLabel(const Entry& e) { return e.Method ? e.Method->ToolName : "unknown"; }

std::string DateText(int32_t dos) {
    const TDosDateTime d{static_cast<uint32_t>(dos)};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.Year(), d.Month(), d.Day(), d.Hour(),
                  d.Minute(), d.Second());
    return buf;
}

// Text from the payload (names, and messages that quote them or the
// archive's header) as it may reach a terminal: a control byte (C0, DEL, and
// 0x80 to 0x9F, which some terminals take as C1 controls) is written as \xNN,
// so that a stored name cannot set a title, fake a row or cut a line short.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char ch : text) {
        const auto b = static_cast<uint8_t>(ch);
        if (b < 0x20 || (b >= 0x7F && b < 0xA0)) {
            AppendHexEscape(out, b);
        } else {
            out += ch;
        }
    }
    return out;
}

// A stored name as the host's text (UTF-8, or Windows-1252 from an older
// writer), "/" between folders, its control characters escaped: C0 and DEL,
// and the C1 controls U+0080 to U+009F.
std::string Shown(const ShortString& stored) {
    const std::string s = StoredNameText(stored.view());
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8SequenceLength(s, i);
        const auto b = static_cast<uint8_t>(s[i]);
        const bool control = n == 0 || b < 0x20 || b == 0x7F || (n == 2 && b == 0xC2 && static_cast<uint8_t>(s[i + 1]) < 0xA0);
        const std::size_t len = n == 0 ? 1 : n;
        if (control)
            for (std::size_t k = 0; k < len; ++k) AppendHexEscape(out, static_cast<uint8_t>(s[i + k]));
        else if (b == '\\')
            out += '/';
        else
            out.append(s, i, len);
        i += len;
    }
    return out;
}

// The file, its layout and where its blobs lie; what is wrong goes to err
// with the file's name and ends the report with status 1.
struct Opened {
    std::unique_ptr<TFileStream> File;
    Layout L;
    Blobs B;
};

bool Open(const std::string& path, Opened& o, std::FILE* err) {
    try {
        o.File = std::make_unique<TFileStream>(path, TFileStream::fmOpenRead);
    } catch (const Exception& e) {
        std::fprintf(err, "%s\n", e.Message().c_str());
        return false;
    }
    o.L = ReadLayout(*o.File);
    if (o.L.Problem != LayoutProblem::None) {
        std::fprintf(err, "%s: damaged: %s\n", path.c_str(), ProblemText(o.L.Problem));
        return false;
    }
    o.B = LocateBlobs(o.L);
    if (!o.B.Problem.empty()) {
        std::fprintf(err, "%s: damaged: %s\n", path.c_str(), o.B.Problem.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string ArchiveCutText(TStream& archive) {
    TStowix c;
    const Walk w = WalkArchive(c, archive);
    return w.Cut ? Escaped(w.Problem) : std::string();
}

int ListPayload(const std::string& stubPath, std::FILE* out, std::FILE* err) {
    Opened o;
    if (!Open(stubPath, o, err)) return 1;
    TBlobStream archive(*o.File, o.B.ArchiveStart, o.B.ArchiveSize);
    TStowix c;
    const Walk w = WalkArchive(c, archive);
    std::fprintf(out, "%10s %10s  %-6s  %-19s  %s\n", "size", "stored", "method", "date", "name");
    int64_t total = 0;
    for (const Entry& e : w.Entries) {
        const TEntryHeader& h = e.Header;
        std::fprintf(out, "%10" PRId32 " %10" PRId32 "  %-6s  %-19s  %s\n", h.ExpandedSize, h.CompressedSize,
                     MethodLabel(e), DateText(h.DateTime).c_str(), Shown(e.Name).c_str());
        total += h.ExpandedSize;
    }
    std::fprintf(out, "%10" PRId32 " %10" PRId32 "  %-6s  %-19s  %s\n", o.B.DataSize, o.B.DataSize, "data", "",
                 "zdata1.dsk (the data file)");
    std::fprintf(out, "%zu %s, %" PRId64 " bytes; data file %" PRId32 " bytes\n", w.Entries.size(),
                 w.Entries.size() == 1 ? "entry" : "entries", total, o.B.DataSize);
    int status = 0;
    if (!w.Problem.empty()) {
        std::fprintf(err, "%s: damaged: %s\n", stubPath.c_str(), Escaped(w.Problem).c_str());
        status = 1;
    }
    // The run refuses a file whose seal does not hold: the listing says so.
    if (const SealCheck seal = CheckSeal(*o.File); seal.State == SealState::Broken) {
        std::fprintf(err, "%s: damaged: the seal does not hold: %s\n", stubPath.c_str(), seal.Why.c_str());
        status = 1;
    }
    return status;
}

int InfoPayload(const std::string& stubPath, std::FILE* out, std::FILE* err) {
    Opened o;
    if (!Open(stubPath, o, err)) return 1;
    const Trailer& t = o.L.Tail;
    std::fprintf(out, "file:        %s (%" PRId64 " bytes)\n", stubPath.c_str(), o.L.FileLength);
    if (o.L.Signed.Present()) std::fprintf(out, "signature:   %s\n", SignatureText(o.L.Signed).c_str());
    std::fprintf(out, "trailer:     %u %u %u %u\n", t.B0, t.B1, t.B2, t.Check);
    std::fprintf(out, "image:       N = (%u + 256 * %u) * 10 + %u = %" PRId32 " bytes\n", t.B0, t.B1, t.B2,
                 t.ImageLength());
    // The program image's own version marker.
    std::string image(static_cast<std::size_t>(std::max<int32_t>(t.ImageLength(), 0)), '\0');
    o.File->SetPosition(0);
    image.resize(static_cast<std::size_t>(std::max<int32_t>(image.empty() ? 0 : o.File->Read(image.data(), static_cast<int32_t>(image.size())), 0)));
    if (const auto marker = ReadStubMarker(image))
        std::fprintf(out, "stub:        %s %s\n", marker->Program.c_str(), marker->Version.c_str());
    else
        std::fprintf(out, "stub:        built before 1.1.0 (see SECURITY.md)\n");
    if (const auto level = ReadExecutionLevel(image)) std::fprintf(out, "%s\n", LevelLine(*level).c_str());
    std::fprintf(out, "texts:       at %" PRId64 "\n", o.L.TextsStart);
    for (int k = 1; k <= kTextCount; ++k)
        std::fprintf(out, "  %2d %-13s \"%s\"\n", k, TextName(k), Escaped(o.L.Texts[static_cast<std::size_t>(k)].view()).c_str());
    std::fprintf(out, "blob 1:      archive at %" PRId64 ", %" PRId32 " bytes\n", o.B.ArchiveStart, o.B.ArchiveSize);
    std::fprintf(out, "blob 2:      data at %" PRId64 ", %" PRId32 " bytes\n", o.B.DataStart, o.B.DataSize);

    std::vector<std::string> problems;
    TBlobStream archive(*o.File, o.B.ArchiveStart, o.B.ArchiveSize);
    TStowix c;
    const Walk w = WalkArchive(c, archive);
    int64_t stored = 0;
    const Entry* setup = nullptr;
    for (const Entry& e : w.Entries) {
        stored += e.Header.CompressedSize;
        // The names the run starts, 32-bit first.
        if (e.Name.view() == "oxa_s32.exe" || (setup == nullptr && e.Name.view() == "oxa_s16.exe")) setup = &e;
    }
    std::fprintf(out, "archive:     %zu %s, %" PRId32 " bytes unpacked, %" PRId64 " stored, method %s\n",
                 w.Entries.size(), w.Entries.size() == 1 ? "entry" : "entries", w.TotalSize, stored,
                 Escaped(w.CompressID.view()).c_str());
    if (!w.Problem.empty()) problems.push_back(Escaped(w.Problem));
    if (setup != nullptr) {
        std::fprintf(out, "setup:       %s, %" PRId32 " bytes\n", Shown(setup->Name).c_str(),
                     setup->Header.ExpandedSize);
    } else {
        std::fprintf(out, "setup:       missing\n");
        problems.push_back("the archive holds no setup program (oxa_s32.exe or oxa_s16.exe)");
    }
    const SealCheck seal = CheckSeal(*o.File);
    switch (seal.State) {
    case SealState::Absent:
        std::fprintf(out, "seal:        none (the stub runs without a check)\n");
        break;
    case SealState::Intact:
        std::fprintf(out, "seal:        version %d, XXH3-128 %s, holds\n", seal.Version, seal.Digest.c_str());
        for (const TailRecord& r : seal.Records)
            std::fprintf(out, "record:      \"%s\", %zu bytes\n", Escaped(TagText(r.Tag)).c_str(), r.Bytes.size());
        break;
    case SealState::Broken:
        std::fprintf(out, "seal:        does not hold\n");
        problems.push_back("the seal does not hold: " + seal.Why);
        break;
    }
    if (problems.empty()) {
        std::fprintf(out, "status:      well-formed\n");
        return 0;
    }
    for (const auto& p : problems) std::fprintf(out, "problem:     %s\n", p.c_str());
    std::fprintf(err, "%s: damaged stub: %s\n", stubPath.c_str(), problems.front().c_str());
    return 1;
}

int CheckPayload(const std::string& stubPath, std::FILE* out, std::FILE* err) {
    Opened o;
    if (!Open(stubPath, o, err)) return 1;
    std::vector<std::string> problems;
    std::fprintf(out, "trailer:  image of %" PRId32 " bytes\n", o.L.Tail.ImageLength());
    std::fprintf(out, "sizes:    archive %" PRId32 " bytes, data file %" PRId32 " bytes\n", o.B.ArchiveSize,
                 o.B.DataSize);

    if (o.L.Signed.Present())
        std::fprintf(out, "signature: %s\n", SignatureText(o.L.Signed).c_str());
    const SealCheck seal = CheckSeal(*o.File);
    switch (seal.State) {
    case SealState::Absent:
        std::fprintf(out, "seal:     none (the file's bytes cannot be checked as a whole)\n");
        if (o.B.Spare() > 0)
            std::fprintf(out, "spare:    %" PRId64 " bytes between the data file and the trailer\n", o.B.Spare());
        break;
    case SealState::Intact:
        std::fprintf(out, "seal:     intact (version %d, XXH3-128 %s)\n", seal.Version, seal.Digest.c_str());
        for (const TailRecord& r : seal.Records)
            std::fprintf(out, "record:   %s, %zu bytes\n", Escaped(TagText(r.Tag)).c_str(), r.Bytes.size());
        break;
    case SealState::Broken:
        std::fprintf(out, "seal:     BROKEN: %s\n", seal.Why.c_str());
        problems.push_back("the seal does not hold: " + seal.Why);
        break;
    }

    TBlobStream archive(*o.File, o.B.ArchiveStart, o.B.ArchiveSize);
    TStowix c;
    const Walk w = WalkArchive(c, archive);
    int64_t total = 0;
    for (const Entry& e : w.Entries) {
        const TEntryHeader& h = e.Header;
        std::string result = "ok";
        try {
            TNullStream sink;
            archive.SetPosition(e.DataOffset);
            c.ExpandStream(sink, archive, h.CompressedSize, h.ExpandedSize, h.Checksum, h.Method, w.CompressID,
                           h.Locked);
            if (sink.Size() != h.ExpandedSize)
                result = "expands to " + std::to_string(sink.Size()) + " bytes instead of " +
                         std::to_string(h.ExpandedSize);
        } catch (const Exception& ex) {
            result = Escaped(ex.Message());
        }
        std::fprintf(out, "entry:    %s: %s\n", Shown(e.Name).c_str(), result.c_str());
        if (result != "ok") {
            std::string p = "entry \"";
            p.append(Shown(e.Name)).append("\": ").append(result);
            problems.push_back(std::move(p));
        }
        total += h.ExpandedSize;
    }
    if (!w.Problem.empty()) problems.push_back(Escaped(w.Problem));

    const bool sealed = seal.State != SealState::Absent;
    if (problems.empty() && sealed) {
        std::fprintf(out, "%s: OK, %zu %s, %" PRId64 " bytes, data file %" PRId32 " bytes\n", stubPath.c_str(),
                     w.Entries.size(), w.Entries.size() == 1 ? "entry" : "entries", total, o.B.DataSize);
        return 0;
    }
    for (const std::string& p : problems) std::fprintf(err, "%s: damaged: %s\n", stubPath.c_str(), p.c_str());
    // The entries' own sums hold, but nothing vouches for the rest of the
    // file: a check that cannot vouch for it does not pass.
    if (!sealed)
        std::fprintf(err, "%s: no seal: nothing vouches for the file's bytes beyond the entries' own sums\n",
                     stubPath.c_str());
    return 1;
}

}  // namespace payload

}  // namespace stowix
