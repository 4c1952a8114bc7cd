// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/payload_extract.h"

#include <memory>
#include <vector>

#include "archive/stowix.h"
#include "platform/dos/directory_exists.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/held_folder.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/hex_escape.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/summed_copy.h"
#include "payload/blob_stream.h"
#include "payload/payload_layout.h"
#include "payload/payload_report.h"
#include "payload/payload_seal.h"

namespace stowix {

namespace payload {
namespace {

struct TExtractError {
    std::string Text;
};

// The files are written only where nobody else could swap the folder while
// they go in: the folder is held by its descriptor (see held_folder.h), every
// existing part of its path checked without following a link another user
// owns, the missing ones made relative to the folder above, and it is the
// working directory while the entries go in, so that no part of the path is
// read again. It must be new or empty.
stowix::THeldFolder HoldTarget(const std::string& dir) {
    stowix::THeldFolder held;
    stowix::TFolderRefusal why;
    if (!stowix::THeldFolder::Open(dir, true, held, why)) throw TExtractError{why.Text};
    if (!held.Made() && !held.IsEmpty())
        throw TExtractError{dir + ": the folder is not empty (give a new or empty one)"};
    return held;
}

// A refused entry's name comes from the archive: its control bytes are shown
// escaped, never sent to the terminal as they are.
std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char ch : text)
        if (ch < 0x20 || ch == 0x7F)
            AppendHexEscape(out, ch);
        else
            out += static_cast<char>(ch);
    return out;
}

void CopyRange(TStream& from, int64_t at, int32_t size, TStream& to) {
    from.SetPosition(at);
    try {
        CopySummed(to, from, size);
    } catch (const EReadError&) {
        throw TExtractError{"the file ends inside the data file"};
    }
}

// The component speaks of the folder's files as DOS paths (".\\sub\\name"):
// the host's separator stands in for DOS's in them (no name below dir can
// hold a "\\" of its own: it is the archive's separator).
std::string InHostWords(std::string message, const std::string& dir) {
    // The entries go in through the folder held, as ".\\NAME" (the
    // platform's messages give it in the host's form, "./NAME"): a message
    // names them below dir, as the user gave it.
    for (const std::string held : {"\".\\", "\"./"})
        for (auto at = message.find(held); at != std::string::npos; at = message.find(held, at + dir.size()))
            message.replace(at + 1, 1, dir);
#ifdef _WIN32
    (void)dir;
    return message;
#else
    // Within each quoted path that begins with dir, every "\\" separates.
    const std::string dos = "\"" + dir + "\\";
    for (auto at = message.find(dos); at != std::string::npos; at = message.find(dos, at + 1)) {
        const auto end = message.find('"', at + 1);
        for (auto i = at + 1 + dir.size(); i < end && i < message.size(); ++i)
            if (message[i] == '\\') message[i] = '/';
    }
    return message;
#endif
}

int Extract(const std::string& stubPath, const std::string& dir, std::FILE* out) {
    TFileStream self(stubPath, TFileStream::fmOpenRead);
    if (const SealCheck seal = CheckSeal(self); seal.State == SealState::Broken)
        throw TExtractError{stubPath + ": the file is damaged (" + seal.Why + "); download it again"};
    self.SetPosition(0);
    const Layout layout = ReadLayout(self);
    if (layout.Problem != LayoutProblem::None) throw TExtractError{stubPath + ": " + ProblemText(layout.Problem)};
    const auto size1 = ParseDecimal(layout.Texts[9].view());
    const auto size2 = ParseDecimal(layout.Texts[10].view());
    if (!size1 || !size2 || *size1 < 0 || *size2 < 0 ||
        layout.BlobStart + *size1 + *size2 > layout.End - kTrailerSize)
        throw TExtractError{stubPath + ": the payload's sizes do not fit the file (damaged or cut short)"};
    // An archive cut short is named as --list and --check name it; nothing
    // is written, as a payload is extracted whole or not at all.
    {
        TBlobStream archive(self, layout.BlobStart, *size1);
        if (std::string cut = ArchiveCutText(archive); !cut.empty()) throw TExtractError{stubPath + ": " + cut};
    }

    stowix::THeldFolder target = HoldTarget(dir);
    if (!target.Enter()) throw TExtractError{dir + ": cannot enter the folder"};
    int files = 0;
    try {
        TStowix c;
        c.SetTargetPath(ShortString(".\\"));
        c.MakeDirectories = true;
        c.ExceptionOnFileError = true;
        c.OnCheckFile = [&files](std::string&, TCProcessMode) { ++files; };
        self.SetPosition(layout.BlobStart);
        c.ExpandFromStream(self, nullptr);
        auto data = DosCreateFile(ShortString(".\\zdata1.dsk"));
        CopyRange(self, layout.BlobStart + *size1, *size2, *data);
    } catch (...) {
        // Nothing half-written stays: the folder was new or empty.
        if (target.Made()) (void)target.Remove();
        else (void)target.RemoveContents();
        throw;
    }
    std::fprintf(out, "%d files and zdata1.dsk written to %s\n", files, dir.c_str());
    return 0;
}

}  // namespace

std::string PrepareTargetFolder(const std::string& dir, bool make, THeldFolder* out) {
    // Not there yet: made, and checked, when the run gets there.
    // The path is asked whole: a folder's path has no length limit.
    if (!make && !DosFileExists(dir) && !DirectoryExists(dir)) return std::string();
    THeldFolder held;
    TFolderRefusal why;
    if (!THeldFolder::Open(dir, make, held, why)) return why.Text;
    if (!held.IsEmpty()) return dir + ": the folder is not empty (give a new or empty one)";
    if (make && !held.KeepToOwner()) return dir + ": cannot keep the folder to its owner (mode 0700)";
    if (out != nullptr) *out = std::move(held);
    return std::string();
}

int ExtractPayload(const std::string& stubPath, const std::string& dir, std::FILE* out, std::FILE* err) {
    return ExtractPayload(stubPath, dir, out, err, std::string());
}

int ExtractPayload(const std::string& stubPath, const std::string& dirGiven, std::FILE* out, std::FILE* err,
                   const std::string& program) {
    const std::string lead = program.empty() ? std::string() : program + ": ";
    std::string dir = dirGiven;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    try {
        return Extract(stubPath, dir, out);
    } catch (const TExtractError& e) {
        std::fprintf(err, "%s%s\n", lead.c_str(), e.Text.c_str());
    } catch (const EFOpenError& e) {
        // A file that cannot be opened or made: the message names it.
        std::fprintf(err, "%s%s\n", lead.c_str(), Escaped(InHostWords(e.Message(), dir)).c_str());
    } catch (const std::exception& e) {
        std::fprintf(err, "%s%s: %s\n", lead.c_str(), stubPath.c_str(), Escaped(InHostWords(e.what(), dir)).c_str());
    }
    return 1;
}

}  // namespace payload

}  // namespace stowix
