// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "stub/find_temp_dir.h"

#include "platform/dos/directory_exists.h"
#include "platform/dos/dos_files.h"
#include "platform/win/environment.h"

namespace stowix {

namespace {
struct TTempVariables {
    ShortString tmp, temp;
    bool hasTmp = false, hasTemp = false;
};

TTempVariables TempVariables(const TEnvironmentBlock& environment) {
    TTempVariables v;
    ShortString& tmp = v.tmp;
    ShortString& temp = v.temp;
    for (const char* entry = GetDOSEnvironment(environment); *entry != '\0'; entry += lstrlen(entry) + 1) {
        const ShortString text(entry);
        const std::string upper = UpperCaseAscii(text.view()).str();
        const auto eq = text.view().find('=');
        const ShortString value(eq == std::string_view::npos ? std::string_view() : text.view().substr(eq + 1));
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

ShortString FindTempDir(const TEnvironmentBlock& environment) {
    const TTempVariables v = TempVariables(environment);
    const ShortString& tmp = v.tmp;
    const ShortString& temp = v.temp;
    ShortString result("%");
    if (DirectoryExists(temp)) result = temp;
    if (DirectoryExists(tmp)) result = tmp;
    if (result == "%") result = "c:\\temp";
    return result;
}

std::string MissingTempNote(const TEnvironmentBlock& environment) {
    const TTempVariables v = TempVariables(environment);
    std::string note;
    if (v.hasTmp && !DirectoryExists(v.tmp)) note += "; TMP names " + v.tmp.str() + ", which is no folder";
    if (v.hasTemp && !DirectoryExists(v.temp)) note += "; TEMP names " + v.temp.str() + ", which is no folder";
    return note;
}

}  // namespace stowix
