// stowix pack: a setup stub with its payload attached.

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "payload/payload_layout.h"
#include "payload/payload_seal.h"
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

namespace stowix {

namespace {
const char kUsage[] =
    "usage: stowix pack -o OUT --archive FILE --data FILE [--stub FILE] [--config FILE] [--text K=VALUE]...\n"
    "                   [--force]\n"
    "\n"
    "Builds a setup stub: the stub program, its ten texts, the archive (which the\n"
    "stub expands into the temporary directory; make it with 'stowix create') and\n"
    "the data file (copied beside it unchanged), a seal (a digest of the whole\n"
    "file, which the stub checks before it expands anything) and the trailer\n"
    "that finds them. The same inputs give the same bytes.\n"
    "\n"
    "  -o, --output OUT   the stub file to write (made executable)\n"
    "      --archive FILE the archive (blob 1)\n"
    "      --data FILE    the second data file (blob 2); may be empty\n"
    "      --stub FILE    the stub program (default: presetup, beside stowix or in\n"
    "                     the stub folder of its install); a bare name such as\n"
    "                     presetup-tty is looked for in those places too\n"
    "      --config FILE  texts as KEY=VALUE lines ('#' starts a comment)\n"
    "      --text K=VALUE one text; given after --config, it wins\n"
    "      --force        pack an archive that does not read as one, that holds\n"
    "                     no setup program (oxa_s32.exe or oxa_s16.exe) or that\n"
    "                     holds locked entries, or texts that do not fit the dialog\n"
    "  -v, --verbose      say how the stub was put together\n"
    "  -q, --quiet        print nothing but errors (the default says nothing either)\n"
    "\n"
    "Texts, by number or name (UTF-8, stored in Windows-1252, at most 255 bytes):\n"
    "  1 cancel        the Cancel button            \"Can&cel\"\n"
    "  2 message       the message of the window\n"
    "  3 no-win32      warning when only the 32-bit setup program can be started\n"
    "  4 starting      kept, never shown\n"
    "  5 expand-error  message when the archive cannot be expanded\n"
    "  6 running       message while the files are prepared\n"
    "  7 launch-error  start of the launch error message; the code follows\n"
    "  8 title         the window title                \"PreSetup\"\n"
    "Texts 9 and 10 are the sizes of the archive and the data file.\n";

int64_t SizeOf(const std::string& path, const char* role) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EFOpenError("Cannot open " + std::string(role) + " \"" + path + "\": not a readable file");
    return static_cast<int64_t>(st.st_size);
}

void Append(TStream& out, payload::SealWriter& seal, const std::string& path, int64_t expected) {
    TFileStream in(path, TFileStream::fmOpenRead);
    std::vector<uint8_t> block(1 << 16);
    int64_t done = 0;
    for (;;) {
        int32_t n = in.Read(block.data(), static_cast<int32_t>(block.size()));
        if (n <= 0) break;
        out.WriteBuffer(block.data(), n);
        seal.Update(block.data(), static_cast<std::size_t>(n));
        done += n;
    }
    if (done != expected) throw EReadError("\"" + path + "\" changed while it was packed");
}

bool IsElf(const std::string& path) {
    TFileStream in(path, TFileStream::fmOpenRead);
    char magic[4] = {};
    return in.Read(magic, 4) == 4 && std::equal(magic, magic + 4, "\x7f" "ELF");
}

// What the stub will need of the archive: that it reads as one, and that it
// delivers a setup program to start. Empty when it does; else the reason.
// quiet: -q, which silences the warning about the setup program's case.
std::string ArchiveFault(const std::string& archivePath, const std::string& stubPath, bool quiet) {
    ArchiveScan scan;
    try {
        TFileStream in(archivePath, TFileStream::fmOpenRead);
        TStowix c;
        scan = ScanArchive(c, in, archivePath);
    } catch (const Exception& e) {
        std::string why = e.Message();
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
    if (!SetupNameIsExact(*setup) && IsElf(stubPath) && !quiet)
        std::fprintf(stderr,
                     "stowix: warning: the setup program is stored as \"%s\"; on a file system that tells case "
                     "apart, the stub starts only \"oxa_s32.exe\" or \"oxa_s16.exe\"\n",
                     ShownName(setup->Name).c_str());
    return {};
}
}  // namespace

int CmdPack(const Args& args) {
    if (WantsHelp(args, kUsage)) return 0;
    CommandLine cl(args, WithVerbosity({{"-o", "--output", true},
                                        {"", "--archive", true},
                                        {"", "--data", true},
                                        {"", "--stub", true},
                                        {"", "--config", true},
                                        {"", "--text", true},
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

    payload::ConfigTexts texts = payload::DefaultTexts();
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

    const int64_t imageSize = SizeOf(stubPath, "stub program");
    if (imageSize > payload::kMaxImageLength)
        throw Exception("stub program \"" + stubPath + "\" is " + std::to_string(imageSize) +
                        " bytes; the trailer can describe at most " + std::to_string(payload::kMaxImageLength));
    const int64_t blob1 = SizeOf(archivePath, "archive");
    const int64_t blob2 = SizeOf(dataPath, "data file");
    constexpr int64_t kMaxBlob = std::numeric_limits<int32_t>::max();
    if (blob1 > kMaxBlob) throw Exception("archive \"" + archivePath + "\" is larger than 2 GiB");
    if (blob2 > kMaxBlob) throw Exception("data file \"" + dataPath + "\" is larger than 2 GiB");
    if (const std::string fault = ArchiveFault(archivePath, stubPath, verbosity == Verbosity::Quiet); !fault.empty()) {
        if (!cl.Has("--force")) throw Exception(fault + " (--force packs it anyway)");
        if (verbosity != Verbosity::Quiet) std::fprintf(stderr, "stowix: warning: %s\n", fault.c_str());
    }
    texts[9] = ShortString(std::to_string(blob1));
    texts[10] = ShortString(std::to_string(blob2));

    // Everything written goes through the seal too; the bytes depend on the
    // inputs only, so the same inputs give the same stub.
    OutputFile out(outPath);
    payload::SealWriter seal;
    Append(out.Stream(), seal, stubPath, imageSize);
    const std::string head = payload::EncodeTexts(texts);
    out.Stream().WriteBuffer(head.data(), static_cast<int32_t>(head.size()));
    seal.Update(head.data(), head.size());
    Append(out.Stream(), seal, archivePath, blob1);
    Append(out.Stream(), seal, dataPath, blob2);
    const payload::Trailer tail = payload::Trailer::ForImageLength(imageSize);
    const payload::TrailerBytes tailBytes = {tail.B0, tail.B1, tail.B2, tail.Check};
    const payload::SealBytes sealBytes = seal.Finish(tailBytes);
    out.Stream().WriteBuffer(sealBytes.data(), payload::kSealSize);
    out.Stream().WriteBuffer(tailBytes.data(), payload::kTrailerSize);
    out.SetMode(NewFileMode(0777));
    out.Commit();
    if (verbosity == Verbosity::Verbose)
        std::printf("%s: stub %lld + texts %zu + archive %lld + data %lld + seal %d + trailer %d bytes\n",
                    outPath.c_str(), static_cast<long long>(imageSize), head.size(), static_cast<long long>(blob1),
                    static_cast<long long>(blob2), payload::kSealSize, payload::kTrailerSize);
    return 0;
}

}  // namespace stowix
