// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The private folder of a run: made inside the temporary directory before
// anything is copied, TempDir for every step after, removed whole at the end.
//
// Every name the run uses (the copies, the archive's entries, the setup
// program) lives inside it, so nothing another user planted in the shared
// directory is ever opened, replaced, started or deleted, and two runs at
// once do not meet.

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/private_folder.h"
#include "platform/rtl/exceptions.h"
#include "stub/find_temp_dir.h"
#include "stub/form1.h"

namespace stowix {

namespace {
constexpr char kFolderPrefix[] = "presetup.";
// The longest name the run puts behind TempDir: "\oxa_s32.exe" and its
// kind. The archive's entries are held to the limit by the component.
constexpr std::size_t kLongestFileName = 12;
// "\" + the prefix + six random characters.
constexpr std::size_t kFolderNameLength = 1 + sizeof(kFolderPrefix) - 1 + 6;
}  // namespace

bool TForm1::MakeRunFolder() {
    // Paths are short strings: one that would be cut at 255 would name
    // another file, so such a directory counts as none.
    if (s_.TempBase.size() + kFolderNameLength + kLongestFileName > ShortString::MaxLength) {
        s_.Cause = DosToHostPath(s_.TempBase) + ": the path is too long for the setup's files: use --tmpdir DIR";
        return false;
    }
    try {
        const std::string host = MakePrivateFolder(DosToHostPath(s_.TempBase), kFolderPrefix);
        s_.PrivateFolder = host;
        s_.TempDir = s_.TempBase + "\\" + host.substr(host.find_last_of("/\\") + 1);
    } catch (const Exception& e) {
        // The temporary directory came from TMP/TEMP (not --tmpdir): say
        // when they name nothing that exists.
        s_.Cause = e.Message() + (s_.TempBase == FindTempDir(s_.Environment) ? MissingTempNote(s_.Environment) : "");
        return false;
    }
    c.SetTargetPath(s_.TempDir + "\\");
    return true;
}

void TForm1::RemoveRunFolder() {
    if (s_.PrivateFolder.empty() || s_.Keep) return;
    // An error leaves what could not go; there is no one to tell.
    (void)RemoveFolderTree(s_.PrivateFolder);
    s_.PrivateFolder.clear();
    s_.TempDir = ShortString();
}

}  // namespace stowix
