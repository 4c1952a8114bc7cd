// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/archive_input.h"

#include <algorithm>
#include <vector>

#include "archive/archive_format.h"

#include "platform/rtl/exceptions.h"
#include "tools/stowix/shown_text.h"
#include "tools/stowix/tool_files.h"

namespace stowix {
namespace {
// An archive's largest size: its entries expand to at most 2 GiB, and stored
// data may take somewhat more than that; a setup stub adds its program
// and a data file of up to 2 GiB.
constexpr int64_t kLargestInput = int64_t{5} << 30;

// An archive begins with its signature; a setup stub with its program
// ("MZ" on Windows, an ELF header elsewhere), which list and test read too.
bool BeginsAsInput(const uint8_t* head, const char* role) {
    if (std::string(role) != "archive") return true;
    if (std::equal(TArchiveHeader::SignatureBytes.begin(), TArchiveHeader::SignatureBytes.end(), head)) return true;
    return (head[0] == 'M' && head[1] == 'Z') || (head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F');
}
}  // namespace

std::unique_ptr<TFileStream> ScratchFile(const std::string& purpose) {
    const std::string folder = ScratchFolder();
    std::string problem;
    auto file = NamelessFile(folder, problem);
    if (!file)
        throw EFOpenError("cannot make a scratch file for " + purpose + " in \"" + Shown(folder) + "\": " + problem);
    return file;
}

InputFile OpenInputFile(const std::string& path, const char* role) {
    InputFile in;
    if (path == "-") {
        in.Shown = "standard input";
        // A file given as standard input ("< a.stx") is read in place.
        if ((in.Stream = StandardInputFile())) return in;
        in.Stream = ScratchFile("standard input");
        TFileStream stdinStream(0, false, "standard input");
        std::vector<uint8_t> block(1 << 16);
        // The head first: what begins as neither an archive nor a program
        // (a setup stub) is no input of this command, and only the head is
        // kept, for the message that says so.
        int64_t copied = 0;
        while (copied < TArchiveHeader::Size) {
            const int32_t n = stdinStream.Read(block.data() + copied, static_cast<int32_t>(TArchiveHeader::Size - copied));
            if (n <= 0) break;
            copied += n;
        }
        in.Stream->WriteBuffer(block.data(), static_cast<int32_t>(copied));
        if (copied == TArchiveHeader::Size && !BeginsAsInput(block.data(), role)) {
            in.Stream->SetPosition(0);
            return in;
        }
        for (;;) {
            const int32_t n = stdinStream.Read(block.data(), static_cast<int32_t>(block.size()));
            if (n <= 0) break;
            copied += n;
            if (copied > kLargestInput)
                throw EReadError("standard input: more than " + std::to_string(kLargestInput >> 30) +
                                 " GiB, larger than any " + role + " can be");
            in.Stream->WriteBuffer(block.data(), n);
        }
        in.Stream->SetPosition(0);
        return in;
    }
    in.Shown = Shown(path);
    OpenedInput opened = OpenForReading(path);
    if (!opened.Problem.empty())
        throw EFOpenError("cannot open " + std::string(role) + " \"" + in.Shown + "\": " + opened.Problem);
    if (!opened.Stream) {
        const char* kind = opened.Kind == FileKind::Folder   ? "a folder"
                           : opened.Kind == FileKind::Pipe   ? "a pipe; give \"-\" and feed it to standard input"
                           : opened.Kind == FileKind::Socket ? "a socket"
                                                             : "a device";
        throw EFOpenError(in.Shown + ": not a regular file (" + kind + ")");
    }
    in.Stream = std::move(opened.Stream);
    return in;
}

}  // namespace stowix
