// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "stub/find_temp_dir.h"

#include "platform/dos/directory_exists.h"
#include "platform/dos/dos_files.h"
#include "platform/win/environment.h"

namespace stowix {

ShortString FindTempDir(const TEnvironmentBlock& environment) {
    ShortString tmp, temp;
    for (const char* entry = GetDOSEnvironment(environment); *entry != '\0'; entry += lstrlen(entry) + 1) {
        const ShortString text(entry);
        const std::string upper = UpperCaseAscii(text.view()).str();
        const auto eq = text.view().find('=');
        const ShortString value(eq == std::string_view::npos ? std::string_view() : text.view().substr(eq + 1));
        if (upper.find("TMP=") != std::string::npos) tmp = value;
        if (upper.find("TEMP=") != std::string::npos) temp = value;
        if (upper.find("TMP =") != std::string::npos) tmp = value;
        if (upper.find("TEMP =") != std::string::npos) temp = value;
    }
    ShortString result("%");
    if (DirectoryExists(temp)) result = temp;
    if (DirectoryExists(tmp)) result = tmp;
    if (result == "%") result = "c:\\temp";
    return result;
}

}  // namespace stowix
