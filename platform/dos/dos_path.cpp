// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/dos_path.h"

namespace stowix {

namespace {
// Takes the drive and the folder from the text of a DOS path, without asking the host.
// "c:temp\a.dat" gives drive 3 and folder "c:temp\"; "1:x" gives drive 0, as only ASCII letters
// name drives.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

int DosDriveOfPath(std::string_view dosPath) {
    if (dosPath.size() < 2 || dosPath[1] != ':' || !IsAsciiLetter(dosPath[0])) return 0;
    char d = dosPath[0];
    if (d >= 'a') d = static_cast<char>(d - 'a' + 'A');
    return d - 'A' + 1;
}

std::string DosDirectoryPart(std::string_view dosPath) {
    auto at = dosPath.find_last_of("\\/:");
    if (at == std::string_view::npos) return std::string();
    return std::string(dosPath.substr(0, at + 1));
}

}  // namespace stowix
