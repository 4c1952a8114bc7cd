// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// FindFirst through FindFirstFileW. The directory is read whole and its names
// are matched and sorted here, so that the first match is the same as on
// every host: name order, long names only, DOS wildcard rules.

#include "platform/dos/dos_find.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"
#include "platform/rtl/win32/wide_text.h"

namespace stowix {

namespace {
int32_t DosTimeOf(const FILETIME& utc) {
    FILETIME local{};
    WORD date = 0, time = 0;
    // FileTimeToDosDateTime fails for years outside 1980 to 2107. The fallback has bit 21 for
    // month 1, bit 16 for day 1, and zero for both the year offset and the time.
    if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToDosDateTime(&local, &date, &time))
        return static_cast<int32_t>((1u << 21) | (1u << 16));  // 1980-01-01
    // The shift is done unsigned because from 2044 on (year offset 64) the date's top bit is set,
    // and the result is then negative.
    return static_cast<int32_t>((static_cast<uint32_t>(date) << 16) | time);
}

// Null means a directory that the mask did not ask for; no other attribute is filtered here.
std::optional<TSearchRec> Describe(const WIN32_FIND_DATAW& data, std::string name, uint16_t mask) {
    const bool dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (dir && (mask & faDirectory) == 0) return std::nullopt;
    TSearchRec r;
    r.Name = ShortString(name);
    r.Attr = static_cast<uint16_t>(data.dwFileAttributes & (faReadOnly | faHidden | faSysFile | faArchive | faDirectory));
    // The high half is widened before the shift, or its bits would be lost: high 1 and low 5 give
    // 4294967301.
    r.Size = dir ? 0 : (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    r.Time = DosTimeOf(data.ftLastWriteTime);
    return r;
}

// Without a wildcard one attribute query is enough. Its answer is repacked as find data so that
// Describe applies the same rules; the name stays as the caller spelled it.
std::optional<TSearchRec> DescribePath(const std::string& host, const std::string& name, uint16_t mask) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!::GetFileAttributesExW(WidePath(host).c_str(), GetFileExInfoStandard, &info)) return std::nullopt;
    WIN32_FIND_DATAW data{};
    data.dwFileAttributes = info.dwFileAttributes;
    data.ftLastWriteTime = info.ftLastWriteTime;
    data.nFileSizeHigh = info.nFileSizeHigh;
    data.nFileSizeLow = info.nFileSizeLow;
    return Describe(data, name, mask);
}

struct TFindCloser {
    HANDLE h;
    ~TFindCloser() {
        if (h != INVALID_HANDLE_VALUE) ::FindClose(h);
    }
};
}  // namespace

std::optional<TSearchRec> DosFindFirst(std::string_view path, uint16_t attributeMask) {
    const std::string host = DosToHostPath(path);
    // The separator stays with the directory, so "C:\A\*.TXT" splits into "C:\A\" and "*.TXT", and
    // "C:*.TXT" keeps its "C:".
    const auto cut = host.find_last_of("\\/:");
    const std::string dir = cut == std::string::npos ? "" : host.substr(0, cut + 1);
    const std::string pattern = cut == std::string::npos ? host : host.substr(cut + 1);
    if (pattern.empty()) return std::nullopt;
    if (pattern.find_first_of("*?") == std::string::npos) return DescribePath(host, pattern, attributeMask);

    struct TEntry {
        std::string Name;
        WIN32_FIND_DATAW Data;
    };
    std::vector<TEntry> entries;
    WIN32_FIND_DATAW data{};
    // The system is asked for "*" because with the real pattern it would also match the short 8.3
    // names.
    TFindCloser find{::FindFirstFileW(WidePath(dir + "*").c_str(), &data)};
    if (find.h == INVALID_HANDLE_VALUE) return std::nullopt;
    do {
        std::string name = Utf8FromWide(data.cFileName);
        if (DosNameMatches(pattern, name)) entries.push_back({std::move(name), data});
    } while (::FindNextFileW(find.h, &data));
    // Names compare byte by byte, so "B" sorts before "a".
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; });
    // A directory that Describe turns down does not end the search; the next name in order is
    // tried.
    for (const auto& e : entries)
        if (auto r = Describe(e.Data, e.Name, attributeMask)) return r;
    return std::nullopt;
}

}  // namespace stowix
