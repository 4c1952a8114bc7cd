// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "stub/find_temp_dir.h"

#include "platform/dos/directory_exists.h"
#include "platform/dos/dos_files.h"
#include "platform/win/environment.h"

namespace stowix {

namespace {
// One walk over the DOS environment block collects the values and set flags of TMP and TEMP, and
// two callers judge them. FindTempDir turns them into a usable path, while MissingTempNote words a
// complaint for values that name no directory. Each caller scans the block afresh, so no result is
// kept between calls.
struct TTempVariables {
    std::string tmp, temp;
    bool hasTmp = false, hasTemp = false;
};

TTempVariables TempVariables(const TEnvironmentBlock& environment) {
    TTempVariables v;
    std::string& tmp = v.tmp;
    std::string& temp = v.temp;
    // Entries lie end to end, each closed by a NUL; the + 1 steps over it, and an empty entry ends
    // the block.
    for (const char* entry = GetDOSEnvironment(environment); *entry != '\0'; entry += lstrlen(entry) + 1) {
        // The whole entry: a folder's path is not cut at a short string's
        // length (that would name another folder).
        const std::string_view text(entry);
        std::string upper(text);
        for (char& ch : upper)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        const auto eq = text.find('=');
        const std::string value(eq == std::string_view::npos ? std::string_view() : text.substr(eq + 1));
        // The value is searched too: "X=TMP=c:\a" matches and yields "TMP=c:\a". A later match
        // replaces an earlier one.
        if (upper.find("TMP=") != std::string::npos || upper.find("TMP =") != std::string::npos) {
            tmp = value;
            v.hasTmp = true;
        }
        if (upper.find("TEMP=") != std::string::npos || upper.find("TEMP =") != std::string::npos) {
            temp = value;
            v.hasTemp = true;
        }
    }
    return v;
}
}  // namespace

std::string FindTempDir(const TEnvironmentBlock& environment) {
    const TTempVariables v = TempVariables(environment);
    const std::string& tmp = v.tmp;
    const std::string& temp = v.temp;
    std::string result("%");
    if (DirectoryExists(temp)) result = temp;
    // Tested second so that it overwrites TEMP's result.
    if (DirectoryExists(tmp)) result = tmp;
    // "%" still standing means neither passed; this fallback is returned without a test that it
    // exists.
    if (result == "%") result = "c:\\temp";
    return result;
}

std::string MissingTempNote(const TEnvironmentBlock& environment) {
    const TTempVariables v = TempVariables(environment);
    std::string note;
    if (v.hasTmp && !DirectoryExists(v.tmp)) note += "; TMP names " + v.tmp + ", which is no folder";
    if (v.hasTemp && !DirectoryExists(v.temp)) note += "; TEMP names " + v.temp + ", which is no folder";
    return note;
}

}  // namespace stowix
