// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/dos_find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/dos_date_time.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/posix/dos_walk.h"

namespace stowix {

namespace {
// Finds the first entry that fits a DOS path whose last part may hold wildcards. The search
// converts the path, splits it at the last slash, and either describes the one file named or lists
// the folder and describes matching names in order until one passes the attribute mask.
std::optional<TSearchRec> Describe(const std::string& host, std::string_view name, uint16_t mask) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return std::nullopt;
    bool dir = S_ISDIR(st.st_mode);
    if (dir && (mask & faDirectory) == 0) return std::nullopt;
    TSearchRec r;
    r.Name = ShortString(name);
    r.Attr = dir ? faDirectory : faArchive;
    if ((st.st_mode & S_IWUSR) == 0) r.Attr |= faReadOnly;
    r.Size = dir ? 0 : static_cast<int64_t>(st.st_size);
    r.Time = static_cast<int32_t>(TDosDateTime::FromUnixTime(st.st_mtime).Packed);
    return r;
}
}  // namespace

std::optional<TSearchRec> DosFindFirst(std::string_view path, uint16_t attributeMask) {
    const std::string host = DosToHostPath(path);
    auto slash = host.rfind('/');
    // A slash at index 0 is the root itself; cutting there would leave an empty folder name.
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
    std::string pattern = slash == std::string::npos ? host : host.substr(slash + 1);
    if (pattern.empty()) return std::nullopt;
    if (pattern.find_first_of("*?") == std::string::npos) return Describe(host, pattern, attributeMask);

    std::vector<std::string> names;
    if (const UniqueDir d{::opendir(dir.c_str())}) {
        while (dirent* e = ::readdir(d.get())) names.emplace_back(e->d_name);
    }
    // readdir promises no order, so sorting makes "first" mean the lowest name in byte order.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        if (!DosNameMatches(pattern, n)) continue;
        std::string full = dir == "/" ? "/" + n : dir + "/" + n;
        // A match that has vanished, or is a folder the mask leaves out, is passed over and the
        // search goes on.
        if (auto r = Describe(full, n, attributeMask)) return r;
    }
    return std::nullopt;
}

}  // namespace stowix
