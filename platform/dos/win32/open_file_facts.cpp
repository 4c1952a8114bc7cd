#include "platform/dos/open_file_facts.h"

#include <sys/stat.h>

namespace stowix {

bool FactsOfOpenFile(const TFileStream& file, TOpenFileFacts& facts) {
    struct _stat64 st {};
    if (::_fstat64(file.Handle(), &st) != 0) return false;
    facts.Regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    facts.Size = static_cast<int64_t>(st.st_size);
    facts.Modified = static_cast<std::time_t>(st.st_mtime);
    facts.OwnerWrites = (st.st_mode & _S_IWRITE) != 0;
    facts.OwnerRuns = false;
    facts.OthersGetNothing = false;
    return true;
}

}  // namespace stowix
