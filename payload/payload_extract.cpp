// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/payload_extract.h"

#include <dirent.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "archive/stowix.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/private_folder.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/summed_copy.h"
#include "payload/payload_layout.h"
#include "payload/payload_seal.h"

namespace stowix {

namespace payload {
namespace {

struct TExtractError {
    std::string Text;
};

// Folders are made one by one after the path's root ("/"; on Windows "X:\"
// as well).
#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
std::size_t RootLength(const std::string& dir) { return dir.size() > 2 && dir[1] == ':' ? 3 : 1; }
int MakeDirectory(const std::string& dir) { return ::mkdir(dir.c_str()); }
#else
constexpr const char* kSeparators = "/";
std::size_t RootLength(const std::string&) { return 1; }
int MakeDirectory(const std::string& dir) { return ::mkdir(dir.c_str(), 0777); }
#endif

bool IsEmptyDirectory(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return false;
    bool empty = true;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
    ::closedir(d);
    return empty;
}

// The files are written only where nobody else could swap the folder while
// they go in: another user's folder (an empty one left in /tmp) could be
// renamed away and replaced by a link to anywhere between two files, and the
// rest would be written there; so could a folder made in a parent that
// another user may change. So the folder, the link that names it if one
// does, and the nearest existing folder above it belong to the user who runs
// this or to root, and that folder above is not open to everyone for writing
// unless it is sticky (as /tmp is).
void RequireOwnFolder(const std::string& dir) {
#ifndef _WIN32
    const uid_t me = ::geteuid();
    auto foreign = [me](const struct stat& st) { return st.st_uid != me && st.st_uid != 0; };
    const TExtractError refused{dir + ": the folder or the one above it belongs to another user "
                                      "(give a folder of your own)"};
    struct stat st {};
    if ((::lstat(dir.c_str(), &st) == 0 && foreign(st)) || (::stat(dir.c_str(), &st) == 0 && foreign(st)))
        throw refused;
    std::string above = dir;
    for (;;) {
        const auto slash = above.find_last_of('/');
        above = slash == std::string::npos ? "." : slash == 0 ? "/" : above.substr(0, slash);
        if (::stat(above.c_str(), &st) == 0) break;
        if (above == "." || above == "/") return;
    }
    if (foreign(st) || ((st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0)) throw refused;
#else
    (void)dir;
#endif
}

// Makes dir and the folders missing on the way; true when dir itself was
// made (and so is ours to remove again).
bool MakeTarget(const std::string& dir) {
    RequireOwnFolder(dir);
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) throw TExtractError{dir + ": not a directory"};
        if (!IsEmptyDirectory(dir)) throw TExtractError{dir + ": the folder is not empty (give a new or empty one)"};
        return false;
    }
    for (std::size_t at = dir.find_first_of(kSeparators, RootLength(dir)); at != std::string::npos;
         at = dir.find_first_of(kSeparators, at + 1)) {
        const std::string part = dir.substr(0, at);
        if (MakeDirectory(part) != 0 && errno != EEXIST)
            throw TExtractError{part + ": cannot make the folder: " + std::strerror(errno)};
    }
    if (MakeDirectory(dir) != 0) throw TExtractError{dir + ": cannot make the folder: " + std::strerror(errno)};
    return true;
}

void CopyRange(TStream& from, int64_t at, int32_t size, TStream& to) {
    from.SetPosition(at);
    try {
        CopySummed(to, from, size);
    } catch (const EReadError&) {
        throw TExtractError{"the file ends inside the data file"};
    }
}

// The component speaks of the folder's files as DOS paths ("dir\\sub\\name"):
// the host's separator stands in for DOS's in them (no name below dir can
// hold a "\\" of its own: it is the archive's separator).
std::string InHostWords(std::string message, const std::string& dir) {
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

    const bool made = MakeTarget(dir);
    int files = 0;
    try {
        TStowix c;
        c.SetTargetPath(ShortString(dir));
        c.MakeDirectories = true;
        c.ExceptionOnFileError = true;
        c.OnCheckFile = [&files](ShortString&, TCProcessMode) { ++files; };
        self.SetPosition(layout.BlobStart);
        c.ExpandFromStream(self, nullptr);
        auto data = DosCreateFile(ShortString(dir + "/zdata1.dsk"));
        CopyRange(self, layout.BlobStart + *size1, *size2, *data);
    } catch (...) {
        // Nothing half-written stays: the folder was new or empty.
        if (made) (void)RemoveFolderTree(dir);
        else (void)RemoveFolderContents(dir);
        throw;
    }
    std::fprintf(out, "%d files and zdata1.dsk written to %s\n", files, dir.c_str());
    return 0;
}

}  // namespace

int ExtractPayload(const std::string& stubPath, const std::string& dir, std::FILE* out, std::FILE* err) {
    return ExtractPayload(stubPath, dir, out, err, std::string());
}

int ExtractPayload(const std::string& stubPath, const std::string& dirGiven, std::FILE* out, std::FILE* err,
                   const std::string& program) {
    const std::string lead = program.empty() ? std::string() : program + ": ";
    std::string dir = dirGiven;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.size() + 1 + 12 > ShortString::MaxLength) {
        std::fprintf(err, "%s%s: the folder's path is too long\n", lead.c_str(), dir.c_str());
        return 1;
    }
    try {
        return Extract(stubPath, dir, out);
    } catch (const TExtractError& e) {
        std::fprintf(err, "%s%s\n", lead.c_str(), e.Text.c_str());
    } catch (const EFOpenError& e) {
        // A file that cannot be opened or made: the message names it.
        std::fprintf(err, "%s%s\n", lead.c_str(), InHostWords(e.Message(), dir).c_str());
    } catch (const std::exception& e) {
        std::fprintf(err, "%s%s: %s\n", lead.c_str(), stubPath.c_str(), InHostWords(e.what(), dir).c_str());
    }
    return 1;
}

}  // namespace payload

}  // namespace stowix
