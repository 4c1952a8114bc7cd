// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/archive_input.h"

#include <vector>

#include "platform/rtl/exceptions.h"
#include "tools/stowix/shown_text.h"
#include "tools/stowix/tool_files.h"

namespace stowix {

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
        for (;;) {
            const int32_t n = stdinStream.Read(block.data(), static_cast<int32_t>(block.size()));
            if (n <= 0) break;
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
