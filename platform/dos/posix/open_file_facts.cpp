// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/open_file_facts.h"

#include <sys/stat.h>

namespace stowix {

namespace {
// Copies the type, size, time and permission bits of a stat result into the caller's facts, for
// either an open file or a path. Both entry points return false on failure and then leave the
// facts as they were.
void Fill(const struct stat& st, TOpenFileFacts& facts) {
    facts.Regular = S_ISREG(st.st_mode);
    facts.Folder = S_ISDIR(st.st_mode);
    facts.Size = static_cast<int64_t>(st.st_size);
    facts.Modified = st.st_mtime;
    facts.OwnerWrites = (st.st_mode & S_IWUSR) != 0;
    facts.OwnerRuns = (st.st_mode & S_IXUSR) != 0;
    facts.OthersGetNothing = (st.st_mode & S_IRWXO) == 0;
}
}  // namespace

bool FactsOfOpenFile(const TFileStream& file, TOpenFileFacts& facts) {
    struct stat st {};
    if (::fstat(file.Handle(), &st) != 0) return false;
    Fill(st, facts);
    return true;
}

// A link is followed, so the facts are those of its target.
bool FactsOfPath(const std::string& hostPath, TOpenFileFacts& facts) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) return false;
    Fill(st, facts);
    return true;
}

}  // namespace stowix
