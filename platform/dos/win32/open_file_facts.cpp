// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/open_file_facts.h"

#include <sys/stat.h>

#include "platform/rtl/win32/wide_text.h"

namespace stowix {

namespace {
// Both queries fill the facts here, so an open file and a path are judged alike.
void Fill(const struct _stat64& st, TOpenFileFacts& facts) {
    facts.Regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    facts.Folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
    facts.Size = static_cast<int64_t>(st.st_size);
    facts.Modified = static_cast<std::time_t>(st.st_mtime);
    // The C library derives this bit from the read-only attribute, not from the access list.
    facts.OwnerWrites = (st.st_mode & _S_IWRITE) != 0;
    facts.OwnerRuns = false;
    facts.OthersGetNothing = false;
}
}  // namespace

// Asks through the open handle, so no path is looked up again. On failure facts is left untouched.
bool FactsOfOpenFile(const TFileStream& file, TOpenFileFacts& facts) {
    struct _stat64 st {};
    if (::_fstat64(file.Handle(), &st) != 0) return false;
    Fill(st, facts);
    return true;
}

bool FactsOfPath(const std::string& hostPath, TOpenFileFacts& facts) {
    struct _stat64 st {};
    if (::_wstat64(WidePath(hostPath).c_str(), &st) != 0) return false;
    Fill(st, facts);
    return true;
}

}  // namespace stowix
