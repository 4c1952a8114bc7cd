// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// stowix info: what a setup stub carries, and what is wrong with a damaged one.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/hex_escape.h"
#include "platform/rtl/streams.h"
#include "payload/blob_stream.h"
#include "payload/payload_layout.h"
#include "payload/payload_seal.h"
#include "payload/pe_manifest.h"
#include "payload/pe_resources.h"
#include "tools/stowix/archive_input.h"
#include "tools/stowix/archive_scan.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/shown_text.h"
#include "tools/stowix/stub_archive.h"
#include "payload/stub_marker.h"
#include "tools/stowix/stub_texts.h"

namespace stowix {

namespace {
// Prints a field-by-field report on a setup stub and fails when something in it is wrong. CmdInfo
// has the layout read first and throws at once when the trailer or the texts cannot be made out.
// From the blobs on, faults are gathered in one list that ShowArchive and ShowSeal add to, so one
// damaged part does not hide the rest of the report. The helpers share one file stream, and
// ReadImage and IsArchive set its position themselves. An empty list ends in status 0; otherwise
// its first fault becomes the exception's message.
const char kUsage[] =
    "usage: stowix info STUB\n"
    "\n"
    "Shows a setup stub's trailer, the length of its program image, the stub's\n"
    "version (from its marker; a stub built before 1.1.0 has none), its program\n"
    "(window or terminal), its ten texts, where its two blobs lie, the archive's\n"
    "entries and unpacked size, whether the setup program is there, and the seal\n"
    "and whether it holds. A damaged stub is named as such, with what is wrong,\n"
    "and the command fails. 'stowix test STUB' also expands every entry. STUB\n"
    "\"-\" reads standard input.\n"
    "\n"
    "  -q, --quiet    print nothing; the exit status tells (and an error why)\n"
    "  -v, --verbose  the same as without it: every field is shown\n";

// A stored text as a quoted UTF-8 line; control bytes are escaped.
std::string Quoted(const ShortString& t) {
    // Escaping works on the stored single bytes, before the conversion: the escapes are plain
    // ASCII and come through it unchanged, while bytes from 0x80 up are left for
    // Windows1252ToUtf8. Stored 43 61 66 E9 becomes a quoted Café, with E9 turned into C3 A9.
    std::string shown;
    for (char ch : t.view()) {
        // Where char is signed, the byte E9 would be -23 and pass the test below as a control
        // byte, so the comparison needs the unsigned value.
        const auto b = static_cast<uint8_t>(ch);
        if (b < 0x20 || b == 0x7F) {
            AppendHexEscape(shown, b);
        } else if (ch == '"' || ch == '\\') {
            shown += '\\';
            shown += ch;
        } else {
            shown += ch;
        }
    }
    // Appended piecewise: g++ 12 misreads '"\"" + std::string&&' as an
    // overlapping copy (-Wrestrict) once it is inlined here.
    std::string quoted = "\"";
    quoted += Windows1252ToUtf8(shown);
    quoted += '"';
    return quoted;
}

// The program image in front of the payload, as far as the file has it.
std::string ReadImage(TStream& file, int32_t imageLength) {
    // A negative length counts as zero; cast as it is, it would ask for an enormous string.
    std::string image(static_cast<std::size_t>(std::max(imageLength, 0)), '\0');
    file.SetPosition(0);
    const int32_t got = image.empty() ? 0 : file.Read(image.data(), imageLength);
    // Cut to what was really read, so a file that ends early gives a short image and not one
    // padded with zero bytes.
    image.resize(static_cast<std::size_t>(std::max(got, 0)));
    return image;
}

// Which stub program the image is. presetup needs the X libraries, so its
// image names libX11 among what it loads; presetup-tty does not.
std::string ProgramKind(const std::string& image) {
    // The literal is split because E is a hex digit: written as one, the escape would swallow it.
    // compare takes no more bytes than there are, so an image shorter than four bytes, even an
    // empty one, just fails to match.
    if (image.compare(0, 4, "\x7f" "ELF") == 0)
        return image.find("libX11.so") != std::string::npos
                   ? "presetup (a window; the terminal dialog where no display answers)"
                   : "presetup-tty (the terminal dialog)";
    if (image.compare(0, 2, "MZ") == 0) {
        const auto subsystem = payload::PeSubsystem(image);
        if (subsystem == 2) return "a Windows program with a window (presetup.exe: the dialog)";
        if (subsystem == 3) return "a Windows console program (presetup-con.exe: the dialog; cmd and scripts wait for it)";
        return "a Windows program";
    }
    return "not a program this tool knows";
}

// Scans blob 1 through a stream that covers just the archive's range of the file. A scan that
// throws becomes an entry in problems, so that CmdInfo can still go on to the seal. A missing
// setup program is noted there too, while a name in another case merely adds a remark to its line.
void ShowArchive(TStream& file, const payload::Blobs& b, std::vector<std::string>& problems) {
    payload::TBlobStream blob(file, b.ArchiveStart, b.ArchiveSize);
    TStowix c;
    ArchiveScan scan;
    try {
        scan = ScanArchive(c, blob, "the archive (blob 1)");
    } catch (const Exception& e) {
        std::printf("archive:     unreadable\n");
        problems.push_back(e.Message());
        return;
    }
    std::printf("archive:     %zu %s, %d bytes unpacked, %lld stored, method %s\n", scan.Entries.size(),
                scan.Entries.size() == 1 ? "entry" : "entries", scan.Header.TotalSize,
                static_cast<long long>(scan.CompressedTotal), scan.CompressID.c_str());
    if (const ScannedEntry* setup = SetupProgramIn(scan)) {
        std::printf("setup:       %s, %d bytes%s\n", ShownName(setup->Name).c_str(), setup->Header.ExpandedSize,
                    SetupNameIsExact(*setup) ? "" : " (in another case: a stub for a file system that tells case "
                                                    "apart starts only the lower-case name)");
    } else {
        std::printf("setup:       missing\n");
        problems.push_back("the archive holds no setup program (oxa_s32.exe or oxa_s16.exe)");
    }
}

// Prints the result of the seal check. A missing seal is no problem in itself; it becomes one when
// bytes lie unclaimed between blob 2 and the trailer. Records are listed for a seal that holds,
// and a broken one adds its reason to problems.
void ShowSeal(TStream& file, const payload::Blobs& b, std::vector<std::string>& problems) {
    const payload::SealCheck seal = payload::CheckSeal(file);
    switch (seal.State) {
    case payload::SealState::Absent:
        std::printf("seal:        none (the stub runs without a check)\n");
        // The run does not mind them, but nothing says what they are.
        if (b.Spare() > 0)
            problems.push_back(std::to_string(b.Spare()) + " unaccounted bytes lie between blob 2 and the trailer");
        break;
    case payload::SealState::Intact:
        std::printf("seal:        version %d, XXH3-128 %s, holds\n", seal.Version, seal.Digest.c_str());
        for (const payload::TailRecord& r : seal.Records)
            std::printf("record:      %s, %zu bytes\n", Quoted(ShortString(payload::TagText(r.Tag))).c_str(),
                        r.Bytes.size());
        break;
    case payload::SealState::Broken:
        if (seal.Digest.empty())
            std::printf("seal:        does not hold\n");
        else
            std::printf("seal:        version %d, XXH3-128 %s, does not hold\n", seal.Version, seal.Digest.c_str());
        problems.push_back("the seal does not hold: " + seal.Why);
        break;
    }
}
// The file begins with an archive header's signature.
bool IsArchive(TStream& file) {
    uint8_t sig[TArchiveHeader::SignatureBytes.size()] = {};
    // A file shorter than a whole header cannot be an archive, and leaving here keeps ReadBuffer
    // from asking for bytes that are not there.
    if (file.Size() < TArchiveHeader::Size) return false;
    file.SetPosition(0);
    file.ReadBuffer(sig, static_cast<int32_t>(sizeof sig));
    file.SetPosition(0);
    return std::equal(std::begin(sig), std::end(sig), TArchiveHeader::SignatureBytes.begin());
}
}  // namespace

int CmdInfo(const Args& args) {
    if (WantsHelp(args, kUsage)) return 0;
    CommandLine cl(args, WithVerbosity({}));
    // -q: the exit status and the error line say whether the stub is sound.
    if (VerbosityOf(cl) == Verbosity::Quiet) SilenceStandardOutput();
    if (cl.Positionals().size() != 1) throw UsageError("give exactly one STUB file");
    const std::string path = cl.Positionals()[0];
    InputFile in = OpenInputFile(path, "stub");
    TFileStream& file = *in.Stream;
    const payload::Layout l = payload::ReadLayout(file);

    std::printf("file:        %s (%lld bytes)\n", path.c_str(), static_cast<long long>(l.FileLength));
    if (l.Signed.Present()) std::printf("signature:   %s\n", payload::SignatureText(l.Signed).c_str());
    // The length is tested besides the problem code because the trailer's bytes are printed
    // further down, and they must exist for that.
    if (l.Problem == payload::LayoutProblem::Unreadable || l.Problem == payload::LayoutProblem::TooShort ||
        l.FileLength < payload::kTrailerSize)
        throw Exception(path + ": damaged stub: " + payload::ProblemText(l.Problem));
    // Bytes that are no trailer are not shown as one.
    if (l.Problem == payload::LayoutProblem::BadCheckByte) {
        if (IsArchive(file))
            throw Exception(path + ": an archive, not a setup stub ('stowix list' shows it; 'stowix pack' makes a stub "
                                   "of it)");
        throw Exception(path + ": not a packed setup stub: " + payload::ProblemText(l.Problem));
    }
    std::printf("trailer:     %u %u %u %u\n", l.Tail.B0, l.Tail.B1, l.Tail.B2, l.Tail.Check);
    // The length is kept as tens in two bytes, low byte first, with the last digit in a third.
    // Bytes 56, 21 and 1 give (56 + 256 * 21) * 10 + 1 = 54321.
    std::printf("image:       N = (%u + 256 * %u) * 10 + %u = %d bytes\n", l.Tail.B0, l.Tail.B1, l.Tail.B2,
                l.Tail.ImageLength());
    if (l.Problem == payload::LayoutProblem::TextsCutShort)
        throw Exception(path + ": damaged stub: " + payload::ProblemText(l.Problem));

    // One copy in memory answers for the marker, the program kind and the execution level.
    const std::string image = ReadImage(file, l.Tail.ImageLength());
    // The stub's own version marker; stubs without one are older than the
    // marker, and SECURITY.md says which of those need repacking.
    if (const auto marker = stowix::ReadStubMarker(image))
        std::printf("stub:        %s %s\n", marker->Program.c_str(), marker->Version.c_str());
    else
        std::printf("stub:        built before 1.1.0 (see SECURITY.md)\n");
    std::printf("program:     %s\n", ProgramKind(image).c_str());
    if (const auto level = payload::ReadExecutionLevel(image)) std::printf("%s\n", payload::LevelLine(*level).c_str());
    std::printf("texts:       at %lld\n", static_cast<long long>(l.TextsStart));
    for (int k = 1; k <= payload::kTextCount; ++k)
        std::printf("  %2d %-13s %s\n", k, TextKeyName(k), Quoted(l.Texts[static_cast<std::size_t>(k)]).c_str());

    std::vector<std::string> problems;
    const payload::Blobs b = payload::LocateBlobs(l);
    // LocateBlobs can report a problem although both sizes were read. End above 0 tells that case,
    // and the positions are then still printed, since they show how the blobs miss the file.
    const bool sized = b.End > 0 || b.Problem.empty();  // both texts are sizes
    if (sized) {
        std::printf("blob 1:      archive at %lld, %d bytes\n", static_cast<long long>(b.ArchiveStart), b.ArchiveSize);
        std::printf("blob 2:      data at %lld, %d bytes\n", static_cast<long long>(b.DataStart), b.DataSize);
    }
    if (b.Problem.empty()) {
        ShowArchive(file, b, problems);
        ShowSeal(file, b, problems);
    } else {
        if (sized) {
            problems.push_back(b.Problem);
        } else {
            // Text 9 is blamed when it is no number; otherwise the fault has to be in text 10.
            // With "1200" in 9 and "12x" in 10, k becomes 10.
            const std::size_t k = payload::ParseDecimal(l.Texts[9].view()).value_or(-1) < 0 ? 9 : 10;
            problems.push_back(b.Problem + ": " + Quoted(l.Texts[k]));
        }
        std::printf("seal:        cannot be checked while the blobs do not fit the file\n");
    }
    if (problems.empty()) {
        std::printf("status:      well-formed\n");
        return 0;
    }
    for (const auto& p : problems) std::printf("problem:     %s\n", p.c_str());
    // Flushed so that the buffered report is out before the error that the exception leads to.
    std::fflush(stdout);
    throw Exception(path + ": damaged stub: " + problems.front());
}

}  // namespace stowix
