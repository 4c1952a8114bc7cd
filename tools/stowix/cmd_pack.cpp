// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// stowix pack: a setup stub with its payload attached.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "payload/payload_layout.h"
#include "payload/payload_seal.h"
#include "payload/payload_writer.h"
#include "payload/pe_image.h"
#include "payload/pe_manifest.h"
#include "payload/seal_version.h"
#include "tools/stowix/archive_scan.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/host.h"
#include "tools/stowix/output_file.h"
#include "tools/stowix/shown_text.h"
#include "tools/stowix/stub_archive.h"
#include "tools/stowix/stub_location.h"
#include "tools/stowix/stub_texts.h"
#include "tools/stowix/text_fit.h"
#include "tools/stowix/tool_files.h"

namespace stowix {

namespace {
// Builds a setup stub by writing the program image, the encoded texts, the archive, the data file
// and then the seal and trailer to one output. CmdPack gathers and checks the inputs before it
// opens that output. The sizes of the archive and the data file become texts 9 and 10 ahead of the
// copy, so Append has to confirm them afterwards. Faults that --force can excuse come back from
// their helpers as text, which CmdPack either throws or prints as a warning. The payload passes
// through one PayloadWriter, and Finish has to be its last step.
const char kUsage[] =
    "usage: stowix pack -o OUT --archive FILE --data FILE [--stub FILE] [--config FILE] [--text K=VALUE]...\n"
    "                   [--license FILE] [--elevate] [--force]\n"
    "\n"
    "Builds a setup stub: the stub program, its ten texts, the archive (which the\n"
    "stub expands into the temporary directory; make it with 'stowix create') and\n"
    "the data file (copied beside it unchanged), a seal (a digest of the whole\n"
    "file, which the stub checks before it expands anything) and the trailer\n"
    "that finds them. The same inputs give the same bytes. A Windows stub gets\n"
    "its PE checksum; sign the installer after packing (a signature that the\n"
    "stub program carries is removed).\n"
    "\n"
    "  -o, --output OUT   the stub file to write (made executable)\n"
    "      --archive FILE the archive (blob 1)\n"
    "      --data FILE    the second data file (blob 2); may be empty\n"
    "      --stub FILE    the stub program (default: presetup, beside stowix or in\n"
    "                     the stub folder of its install); a bare name such as\n"
    "                     presetup-tty is looked for in those places too\n"
    "      --config FILE  texts as KEY=VALUE lines ('#' starts a comment)\n"
    "      --text K=VALUE one text; given after --config, it wins\n"
    "      --license FILE the licence text (UTF-8), carried in the payload; the\n"
    "                     installer shows it before its dialog (Accept/Decline)\n"
    "                     and needs --accept for --yes and --extract\n"
    "      --elevate      a Windows installer that needs an administrator: its\n"
    "                     manifest asks for one (requireAdministrator), so Windows\n"
    "                     asks before the stub starts and everything runs elevated\n"
    "      --force        pack an archive that does not read as one, that holds\n"
    "                     no setup program (oxa_s32.exe or oxa_s16.exe) or that\n"
    "                     holds locked entries, or texts that do not fit the dialog\n"
    "  -v, --verbose      say how the stub was put together\n"
    "  -q, --quiet        print nothing but errors (the default says nothing either)\n"
    "\n"
    "Texts, by number or name (UTF-8, stored in Windows-1252, at most 255 bytes),\n"
    "with their defaults for the stub chosen (--stub, else presetup):\n";

// What each text is for, by number.
constexpr const char* kTextRoles[9] = {
    "",
    "the Cancel button",
    "the message of the window",
    "warning when only the 32-bit setup program can be started",
    "kept, never shown",
    "message when the archive cannot be expanded",
    "message while the files are prepared",
    "start of the launch error message; the code follows",
    "the window title",
};

// A path without a size becomes an error here, because the sizes go into the stub ahead of the
// bytes they describe.
int64_t SizeOf(const std::string& path, const char* role) {
    const std::optional<int64_t> size = RegularFileSize(path);
    if (!size) throw EFOpenError("Cannot open " + std::string(role) + " \"" + path + "\": not a readable file");
    return *size;
}

// Copies a file into the payload in blocks of 64 KiB and counts the bytes. The count must equal
// the size taken earlier, since that number is already written in text 9 or 10 and another length
// would shift what follows. On a mismatch the bytes are already out, and the exception keeps
// CmdPack from reaching Commit.
void Append(payload::PayloadWriter& out, const std::string& path, int64_t expected) {
    TFileStream in(path, TFileStream::fmOpenRead);
    std::vector<uint8_t> block(1 << 16);
    int64_t done = 0;
    for (;;) {
        int32_t n = in.Read(block.data(), static_cast<int32_t>(block.size()));
        if (n <= 0) break;
        out.Write(block.data(), static_cast<std::size_t>(n));
        done += n;
    }
    if (done != expected) throw EReadError("\"" + path + "\" changed while it was packed");
}

// Reads a file of known size into memory. The one-byte read at the end must find nothing: with
// 1000 bytes expected and 1001 in the file it gets a byte, and the file is refused as changed.
std::vector<uint8_t> ReadWhole(const std::string& path, int64_t expected) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(expected));
    TFileStream in(path, TFileStream::fmOpenRead);
    if (!bytes.empty()) in.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    uint8_t more = 0;
    if (in.Read(&more, 1) != 0) throw EReadError("\"" + path + "\" changed while it was packed");
    return bytes;
}

// Decodes one character at a time: the lead byte tells how many continuation bytes follow, and
// those add six bits apiece. For C3 A9, C3 leaves 3, and 3 * 64 + 0x29 gives E9, which is
// accepted. An empty text passes.
bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<uint8_t>(s[i]);
        // The shifts leave the marker bits: 110 means one more byte, 1110 two and 11110 three. A
        // continuation byte in the lead position, or F8 and above, gives -1.
        const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // The bytes left include the lead byte, so there must be more of them than extra; this
        // keeps the loop below inside the string.
        if (extra < 0 || s.size() - i <= static_cast<std::size_t>(extra)) return false;
        uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<uint8_t>(s[i + static_cast<std::size_t>(k)]);
            if ((c >> 6) != 2) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
        static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        // least is the smallest code point that needs this many extra bytes. C0 80 decodes to 0,
        // which is below 0x80, and is refused.
        if (cp < least[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += 1 + static_cast<std::size_t>(extra);
    }
    return true;
}

// Looks at the first four bytes; a shorter file is no ELF. A file that cannot be opened makes this
// throw, which DefaultTextsFor catches.
bool IsElf(const std::string& path) {
    TFileStream in(path, TFileStream::fmOpenRead);
    char magic[4] = {};
    return in.Read(magic, 4) == 4 && std::equal(magic, magic + 4, "\x7f" "ELF");
}

// The texts a stub gets unless told otherwise: a Windows stub the classic
// ones, a stub for this kind of host the same in its own words.
payload::ConfigTexts DefaultTextsFor(const std::string& stubPath) {
    payload::ConfigTexts texts = payload::DefaultTexts();
    bool elf = false;
    try {
        elf = IsElf(stubPath);
    } catch (const Exception&) {
        // an unreadable stub is reported where its size is taken
    }
    if (elf)
        texts[5] = "Error decompressing temporary files. The temporary folder is full or some files are write "
                   "protected.";
    return texts;
}

// --help: the usage, then every text with its default for the stub that
// --stub names (or the default stub); a stub that cannot be found or read
// gives the classic texts.
void PrintHelp(const Args& args) {
    std::fputs(kUsage, stdout);
    std::string stub;
    // The arguments are searched by hand, so that help works even when required options are
    // missing. Both spellings of --stub count and the last one wins; a --stub at the very end has
    // no value and is passed over.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") break;
        if (args[i] == "--stub" && i + 1 < args.size()) stub = args[i + 1];
        else if (args[i].rfind("--stub=", 0) == 0) stub = args[i].substr(7);
    }
    payload::ConfigTexts texts = payload::DefaultTexts();
    try {
        texts = DefaultTextsFor(stub.empty() ? FindStub(StubProgramName()) : ResolveStubOption(stub));
    } catch (const Exception&) {
        // no stub to be found: the classic texts
    }
    for (int k = 1; k <= 8; ++k)
        std::printf("  %d %-13s %s\n      \"%s\"\n", k, TextKeyName(k), kTextRoles[k],
                    Windows1252ToUtf8(texts[static_cast<std::size_t>(k)].view()).c_str());
    std::fputs("Texts 9 and 10 are the sizes of the archive and the data file.\n", stdout);
}

// What the stub will need of the archive: that it reads as one, and that it
// delivers a setup program to start. Empty when it does; else the reason.
// quiet: -q, which silences the warning about the setup program's case.
std::string ArchiveFault(const std::string& archivePath, const std::string& stubPath, bool quiet) {
    // The tests run in order and the first fault found is returned: unreadable, locked, no setup
    // program. It is returned and not thrown so that --force can turn it into a warning.
    ArchiveScan scan;
    try {
        TFileStream in(archivePath, TFileStream::fmOpenRead);
        TStowix c;
        scan = ScanArchive(c, in, archivePath);
    } catch (const Exception& e) {
        std::string why = e.Message();
        // Keeps the path from standing twice. On path a.arc, "a.arc: bad header" loses the path
        // and the two characters after it, gets the general phrase in front and comes back as
        // "a.arc: not an archive the stub can expand: bad header".
        if (why.rfind(archivePath + ": ", 0) == 0) why.erase(0, archivePath.size() + 2);
        if (why.rfind("not an archive", 0) != 0) why.insert(0, "not an archive the stub can expand: ");
        return archivePath + ": " + why + "; make it with 'stowix create'";
    }
    // The stub opens its payload without a key.
    const auto locked = std::find_if(scan.Entries.begin(), scan.Entries.end(),
                                     [](const ScannedEntry& e) { return e.Header.Locked != 0; });
    if (locked != scan.Entries.end())
        return archivePath + ": entry \"" + ShownName(locked->Name) +
               "\" is locked with a key, and the stub opens its payload without one; make the archive without -k";
    const ScannedEntry* setup = SetupProgramIn(scan);
    if (!setup)
        return archivePath + ": holds no setup program (oxa_s32.exe or oxa_s16.exe), so the stub would have nothing "
                             "to start";
    // Asked for ELF stubs because their hosts commonly tell case apart, while Windows normally
    // finds the program under either spelling. This is no fault, so the result stays empty.
    if (!SetupNameIsExact(*setup) && IsElf(stubPath) && !quiet)
        std::fprintf(stderr,
                     "stowix: warning: the setup program is stored as \"%s\"; on a file system that tells case "
                     "apart, the stub starts only \"oxa_s32.exe\" or \"oxa_s16.exe\"\n",
                     ShownName(setup->Name).c_str());
    return {};
}
}  // namespace

int CmdPack(const Args& args) {
    // Help is handled here and not through WantsHelp, since the defaults it prints depend on
    // --stub.
    for (const auto& a : args) {
        if (a == "--") break;
        if (a == "-h" || a == "--help") {
            PrintHelp(args);
            return 0;
        }
    }
    CommandLine cl(args, WithVerbosity({{"-o", "--output", true},
                                        {"", "--archive", true},
                                        {"", "--data", true},
                                        {"", "--stub", true},
                                        {"", "--config", true},
                                        {"", "--text", true},
                                        {"", "--license", true},
                                        {"", "--elevate", false},
                                        {"", "--force", false}}));
    const Verbosity verbosity = VerbosityOf(cl);
    if (!cl.Positionals().empty()) throw UsageError("unexpected argument '" + cl.Positionals()[0] + "'");
    if (!cl.Value("-o")) throw UsageError("-o OUT is required");
    if (!cl.Value("--archive")) throw UsageError("--archive FILE is required");
    if (!cl.Value("--data")) throw UsageError("--data FILE is required");
    const std::string outPath = *cl.Value("-o");
    const std::string archivePath = *cl.Value("--archive");
    const std::string dataPath = *cl.Value("--data");
    const std::string stubPath = cl.Value("--stub") ? ResolveStubOption(*cl.Value("--stub")) : FindStub(StubProgramName());

    // Texts are laid down in three layers, the later one winning: the stub's defaults, the config
    // file, then --text. So --text beats --config wherever it stands on the command line.
    payload::ConfigTexts texts = DefaultTextsFor(stubPath);
    if (auto config = cl.Value("--config")) {
        auto in = OpenInput(*config);
        std::string content(static_cast<std::size_t>(in->Size()), '\0');
        if (!content.empty()) in->ReadBuffer(content.data(), static_cast<int32_t>(content.size()));
        ApplyConfigFile(texts, *config, content);
    }
    for (const auto& t : cl.Values("--text")) ApplyTextOption(texts, t);
    if (const auto tooLong = TextsThatDoNotFit(texts); !tooLong.empty()) {
        std::string line;
        for (const auto& t : tooLong) line += (line.empty() ? "" : "; ") + t;
        if (!cl.Has("--force")) throw Exception(line + " (--force packs it anyway)");
        std::fprintf(stderr, "stowix: warning: %s\n", line.c_str());
    }

    std::vector<uint8_t> image = ReadWhole(stubPath, SizeOf(stubPath, "stub program"));
    // A signature made before packing would no longer be at the end; the
    // installer is signed as a whole afterwards.
    try {
        // The removal stands first in the condition so that it also happens under -q; verbosity
        // decides about the message alone.
        if (payload::RemoveCertificateTable(image) && verbosity != Verbosity::Quiet)
            std::fprintf(stderr,
                         "stowix: %s: the stub's signature is removed; sign the installer after packing\n",
                         stubPath.c_str());
    } catch (const Exception& e) {
        throw Exception("stub program \"" + stubPath + "\": " + e.Message());
    }
    // Taken after the signature is gone, because the trailer has to describe the image as it is
    // written.
    const int64_t imageSize = static_cast<int64_t>(image.size());
    // A stub from before 1.1.0 reads only the version 1 seal.
    const int sealVersion = payload::SealVersionForStub(image);
    std::string licence;
    if (auto lic = cl.Value("--license")) {
        if (sealVersion == 1)
            throw Exception("--license: the stub \"" + stubPath +
                            "\" was built before 1.1.0 (it has no version marker) and cannot show a licence");
        auto in = OpenInput(*lic);
        licence.assign(static_cast<std::size_t>(in->Size()), '\0');
        if (!licence.empty()) in->ReadBuffer(licence.data(), static_cast<int32_t>(licence.size()));
        if (!IsUtf8(licence)) throw Exception("--license " + *lic + ": the text is not UTF-8");
    }
    // --elevate: the level in the stub's manifest, rewritten in place, so
    // the image keeps its length; the seal and the checksum cover it.
    if (cl.Has("--elevate")) {
        if (sealVersion == 1)
            throw Exception("--elevate: the stub \"" + stubPath +
                            "\" was built before 1.1.0 (it has no version marker) and keeps no room for the level");
        // This changes the copy in memory, not the stub file, and has to happen before the PE
        // fields are read and the image is written.
        if (!payload::WriteExecutionLevel(image, payload::kLevelRequireAdministrator))
            throw Exception("--elevate: the stub \"" + stubPath +
                            "\" has no application manifest with room for its execution level (the Windows stubs "
                            "presetup.exe and presetup-con.exe have one)");
    }
    if (sealVersion == 1 && verbosity != Verbosity::Quiet)
        std::fprintf(stderr,
                     "stowix: %s was built before 1.1.0 (no version marker): it gets the version 1 seal, "
                     "without records or padding\n",
                     stubPath.c_str());
    if (imageSize > payload::kMaxImageLength)
        throw Exception("stub program \"" + stubPath + "\" is " + std::to_string(imageSize) +
                        " bytes; the trailer can describe at most " + std::to_string(payload::kMaxImageLength));
    const int64_t blob1 = SizeOf(archivePath, "archive");
    const int64_t blob2 = SizeOf(dataPath, "data file");
    constexpr int64_t kMaxBlob = std::numeric_limits<int32_t>::max();
    if (blob1 > kMaxBlob) throw Exception("archive \"" + archivePath + "\" is larger than 2 GiB");
    if (blob2 > kMaxBlob) throw Exception("data file \"" + dataPath + "\" is larger than 2 GiB");
    // The archive is examined with or without --force, so a forced pack still names the fault
    // unless -q is given.
    if (const std::string fault = ArchiveFault(archivePath, stubPath, verbosity == Verbosity::Quiet); !fault.empty()) {
        if (!cl.Has("--force")) throw Exception(fault + " (--force packs it anyway)");
        if (verbosity != Verbosity::Quiet) std::fprintf(stderr, "stowix: warning: %s\n", fault.c_str());
    }
    // Set after the config file and --text are applied, so whatever those left in 9 and 10 is
    // replaced. An archive of 1500 bytes gives the text "1500"; these two numbers are what the
    // blobs are found by.
    texts[9] = ShortString(std::to_string(blob1));
    texts[10] = ShortString(std::to_string(blob2));

    // Everything written goes through the seal too; the bytes depend on the
    // inputs only, so the same inputs give the same stub.
    OutputFile out(outPath);
    payload::PeFields pe;
    {
        TMemoryStream view(image.data(), image.size());
        pe = payload::ReadPeFields(view);
    }
    payload::PayloadWriter writer(out.Stream(), sealVersion, pe);
    // The PE checksum sits in the header but covers the whole file, so it is filled in after the
    // rest, and that needs an output that can be written out of order.
    if (writer.WritesChecksum() && (outPath.empty() || outPath == "-"))
        throw Exception("a Windows stub gets its checksum written last: give -o FILE, not standard output");
    // The option is tested and not the text, so an empty licence file still makes a record.
    if (cl.Value("--license")) writer.AddRecord(payload::kLicenceTag, licence);
    writer.Write(image.data(), image.size());
    const std::string head = payload::EncodeTexts(texts);
    writer.Write(head.data(), head.size());
    Append(writer, archivePath, blob1);
    Append(writer, dataPath, blob2);
    // Marks the end of blob 2. The verbose line takes this and the trailer from the final count,
    // which leaves the length of the tail and seal.
    const int64_t blobsEnd = writer.Written();
    writer.Finish(payload::Trailer::ForImageLength(imageSize));
    // 0777 asks for execute permission, as the result is a program to be started. Commit follows
    // once the payload is finished, so an exception before this point leaves the output
    // uncommitted.
    out.SetMode(NewFileMode(0777));
    out.Commit();
    if (verbosity == Verbosity::Verbose)
        std::printf("%s: stub %lld + texts %zu + archive %lld + data %lld + tail and seal (version %d) %lld + "
                    "trailer %d bytes\n",
                    outPath.c_str(), static_cast<long long>(imageSize), head.size(), static_cast<long long>(blob1),
                    static_cast<long long>(blob2), sealVersion,
                    static_cast<long long>(writer.Written() - blobsEnd - payload::kTrailerSize),
                    payload::kTrailerSize);
    return 0;
}

}  // namespace stowix
