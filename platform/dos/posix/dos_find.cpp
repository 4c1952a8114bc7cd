#include "platform/dos/dos_find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/dos_date_time.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"

namespace {
char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Backtracking matcher over at most 255 characters: each "*" restarts the
// scan at most once per name position, so the work is bounded by
// pattern length times name length.
bool Glob(std::string_view p, std::string_view n) {
    std::size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || Fold(p[pi]) == Fold(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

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

bool DosNameMatches(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*") return true;
    if (Glob(pattern, name)) return true;
    // "NAME.*" also matches "NAME" without an extension, as in DOS.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
        return Glob(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

std::optional<TSearchRec> DosFindFirst(const ShortString& path, uint16_t attributeMask) {
    const std::string host = DosToHostPath(path);
    auto slash = host.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
    std::string pattern = slash == std::string::npos ? host : host.substr(slash + 1);
    if (pattern.empty()) return std::nullopt;
    if (pattern.find_first_of("*?") == std::string::npos) return Describe(host, pattern, attributeMask);

    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        if (!DosNameMatches(pattern, n)) continue;
        std::string full = dir == "/" ? "/" + n : dir + "/" + n;
        if (auto r = Describe(full, n, attributeMask)) return r;
    }
    return std::nullopt;
}
