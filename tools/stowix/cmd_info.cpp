// stowix info: what a setup stub carries, and what is wrong with a damaged one.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "stub/payload_layout.h"
#include "tools/stowix/archive_input.h"
#include "tools/stowix/command_line.h"
#include "tools/stowix/commands.h"
#include "tools/stowix/shown_text.h"
#include "tools/stowix/stub_texts.h"

namespace {
const char kUsage[] =
    "usage: stowix info STUB\n"
    "\n"
    "Shows a setup stub's trailer, the length of its program image, its ten\n"
    "texts and where its two blobs lie. A damaged stub is named as such, with\n"
    "what is wrong, and the command fails. STUB \"-\" reads standard input.\n"
    "\n"
    "  -q, --quiet    print nothing; the exit status tells (and an error why)\n"
    "  -v, --verbose  the same as without it: every field is shown\n";

// A stored text as a quoted UTF-8 line; control bytes are escaped.
std::string Quoted(const ShortString& t) {
    std::string shown;
    for (char ch : t.view()) {
        const auto b = static_cast<uint8_t>(ch);
        if (b < 0x20 || b == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            shown += buf;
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

    std::printf("stub:        %s (%lld bytes)\n", path.c_str(), static_cast<long long>(l.FileLength));
    if (l.Problem == payload::LayoutProblem::Unreadable || l.FileLength < payload::kTrailerSize)
        throw Exception(path + ": damaged stub: " + payload::ProblemText(payload::LayoutProblem::Unreadable));
    std::printf("trailer:     %u %u %u %u\n", l.Tail.B0, l.Tail.B1, l.Tail.B2, l.Tail.Check);
    if (l.Problem == payload::LayoutProblem::BadCheckByte)
        throw Exception(path + ": not a packed setup stub: " + payload::ProblemText(l.Problem));
    std::printf("image:       N = (%u + 256 * %u) * 10 + %u = %d bytes\n", l.Tail.B0, l.Tail.B1, l.Tail.B2,
                l.Tail.ImageLength());
    if (l.Problem == payload::LayoutProblem::TextsCutShort)
        throw Exception(path + ": damaged stub: " + payload::ProblemText(l.Problem));

    std::printf("texts:       at %lld\n", static_cast<long long>(l.TextsStart));
    for (int k = 1; k <= payload::kTextCount; ++k)
        std::printf("  %2d %-13s %s\n", k, TextKeyName(k), Quoted(l.Texts[static_cast<std::size_t>(k)]).c_str());

    std::vector<std::string> problems;
    const std::optional<int32_t> size1 = payload::ParseDecimal(l.Texts[9].view());
    const std::optional<int32_t> size2 = payload::ParseDecimal(l.Texts[10].view());
    if (!size1 || *size1 < 0) problems.push_back("text 9 (the archive's size) is not a size: " + Quoted(l.Texts[9]));
    if (!size2 || *size2 < 0) problems.push_back("text 10 (the data file's size) is not a size: " + Quoted(l.Texts[10]));

    const int64_t trailerAt = l.FileLength - payload::kTrailerSize;
    if (problems.empty()) {
        const int64_t start2 = l.BlobStart + *size1;
        const int64_t end2 = start2 + *size2;
        std::printf("blob 1:      archive at %lld, %d bytes\n", static_cast<long long>(l.BlobStart), *size1);
        std::printf("blob 2:      data at %lld, %d bytes\n", static_cast<long long>(start2), *size2);
        if (end2 > trailerAt)
            problems.push_back("the blobs end at " + std::to_string(end2) + ", past the trailer at " +
                               std::to_string(trailerAt) + ": the file is cut short or the sizes are wrong");
        else if (end2 < trailerAt)
            problems.push_back(std::to_string(trailerAt - end2) +
                               " unaccounted bytes lie between blob 2 and the trailer");
        if (*size1 >= TArchiveHeader::Size && end2 <= trailerAt) {
            uint8_t sig[5] = {};
            file.SetPosition(l.BlobStart);
            file.ReadBuffer(sig, 5);
            if (!std::equal(sig, sig + 5, TArchiveHeader::SignatureBytes.begin()))
                problems.push_back("blob 1 does not begin with an archive header");
        } else if (*size1 < TArchiveHeader::Size) {
            problems.push_back("blob 1 is too small to be an archive");
        }
    }
    if (problems.empty()) {
        std::printf("status:      well-formed\n");
        return 0;
    }
    for (const auto& p : problems) std::printf("problem:     %s\n", p.c_str());
    std::fflush(stdout);
    throw Exception(path + ": damaged stub: " + problems.front());
}
