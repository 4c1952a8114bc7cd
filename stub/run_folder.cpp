// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The private folder of a run: made inside the temporary directory before
// anything is copied, held by its descriptor and the working directory for
// every step after (the run names its files relative to it), removed whole
// at the end. So the folders' own paths may be of any length: only the
// names inside (".\NAME", the archive's entries) are short strings.
//
// The temporary directory itself is refused when another user could swap
// what is inside: it must belong to this user or to root and, when others
// may write in it, be sticky.
//
// Every name the run uses (the copies, the archive's entries, the setup
// program) lives inside it, so nothing another user planted in the shared
// directory is ever opened, replaced, started or deleted, and two runs at
// once do not meet.

#include <string>

#include "platform/dos/dos_files.h"
#include "platform/dos/held_folder.h"
#include "payload/payload_extract.h"
#include "stub/find_temp_dir.h"
#include "stub/form1.h"

namespace stowix {

namespace {
constexpr char kFolderPrefix[] = "presetup.";

// Windows starts a program only from a working folder of at most 258
// characters (MAX_PATH less the closing separator and the NUL; a longer one
// is "an invalid name" to CreateProcessW). The files go in below a folder
// of any length, so only a run that starts the setup program is refused,
// and before anything is made.
// folder: the path the run is given; added: the characters the run puts
// behind it. Empty when the folder will do.
std::string StartFolderProblem(const std::string& folder, std::size_t added, bool noExec) {
#ifdef _WIN32
    constexpr std::size_t kLongestStartFolder = 258;
    // UTF-16 units of the UTF-8 path: a four-byte sequence is two.
    std::size_t units = added;
    for (const unsigned char ch : folder) units += (ch & 0xC0) == 0x80 ? 0 : ch >= 0xF0 ? 2 : 1;
    if (!noExec && units > kLongestStartFolder)
        return folder + ": Windows starts no program from a folder whose path is longer than 258 characters";
#else
    (void)folder;
    (void)added;
    (void)noExec;
#endif
    return std::string();
}
}  // namespace

ShortString InRunFolder(std::string_view name) { return ShortString(".") + name; }

// --target DIR: the folder the caller named stands in for the private one
// (checked, made and kept to its owner by PrepareTargetFolder) and stays.
bool TForm1::MakeTargetFolder() {
    if (std::string why = StartFolderProblem(s_.Target, 0, s_.NoExec); !why.empty()) {
        s_.Cause = why + ": give a shorter --target DIR";
        return false;
    }
    stowix::THeldFolder held;
    if (const std::string why = payload::PrepareTargetFolder(s_.Target, true, &held); !why.empty()) {
        s_.Cause = "the temporary directory cannot be used: " + why;
        return false;
    }
    s_.RunFolder = std::move(held);
    s_.Keep = true;
    if (!s_.RunFolder.Enter()) {
        s_.Cause = s_.RunFolder.HostPath() + ": the folder cannot be entered";
        return false;
    }
    c.SetTargetPath(InRunFolder("\\"));
    return true;
}

bool TForm1::MakeRunFolder() {
    if (!s_.Target.empty()) return MakeTargetFolder();
    // The private folder: "\presetup." and six random characters behind it.
    if (std::string why = StartFolderProblem(s_.TempBase, 1 + sizeof(kFolderPrefix) - 1 + 6, s_.NoExec);
        !why.empty()) {
        s_.Cause = why + ": use --tmpdir DIR";
        return false;
    }
    stowix::THeldFolder base, mine;
    stowix::TFolderRefusal why;
    if (!stowix::THeldFolder::Open(s_.TempBase, false, base, why) || !base.MakePrivate(kFolderPrefix, mine, why)) {
        // The temporary directory came from TMP/TEMP (not --tmpdir): say
        // when they name nothing that exists.
        s_.Cause = "the temporary directory cannot be used: " + why.Text +
                   (s_.TmpDir.empty() ? MissingTempNote(s_.Environment) : "");
        return false;
    }
    s_.RunFolder = std::move(mine);
    if (!s_.RunFolder.Enter()) {
        s_.Cause = s_.RunFolder.HostPath() + ": the private folder cannot be entered";
        RemoveRunFolder();
        return false;
    }
    c.SetTargetPath(InRunFolder("\\"));
    return true;
}

// The names the run deletes from its folder once the setup program has
// ended (the rest goes with the folder).
const char* const kDeletionList[28] = {
    "\\zdata1.dsk", "\\oxa_u16.ex_", "\\oxa_u32.ex_", "\\oxalst.dat", "\\oxa0.bmp",    "\\oxa1.bmp",
    "\\oxa2.bmp",   "\\oxa3.bmp",    "\\oxa4.bmp",    "\\oxa5.bmp",   "\\oxa6.bmp",    "\\oxa7.bmp",
    "\\oxa8.bmp",   "\\oxa9.bmp",    "\\oxa10.bmp",   "\\oxa11.bmp",  "\\oxa12.bmp",   "\\regsvri.ex_",
    "\\oxa.mid",    "\\oxa.wav",     "\\oxa.avi",     "\\oxa.txt",    "\\oxa.reg",     "\\setup.inf",
    "\\oxa_s16.exe", "\\oxa_s32.exe", "\\oxa_uxx.ex_", "\\oxa_x32.ex_"};

void TForm1::DeleteTempFiles() {
    // Only inside the private folder: before it is made there is nothing of
    // the run's to delete, and with --keep everything stays.
    if (!s_.HasRunFolder() || s_.Keep) return;
    for (const char* name : kDeletionList) DosDeleteFile(InRunFolder(name));
}

void TForm1::RemoveRunFolder() {
    if (!s_.HasRunFolder()) return;
    // An error leaves what could not go; there is no one to tell. With
    // --keep the folder stays; the working directory goes back either way.
    if (s_.Keep) return s_.RunFolder.Leave();
    (void)s_.RunFolder.Remove();
    s_.RunFolder = stowix::THeldFolder();
}

}  // namespace stowix
