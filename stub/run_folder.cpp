// The private folder of a run: made inside the temporary directory before
// anything is copied, held by its descriptor and the working directory for
// every step after (TempDir is "."), removed whole at the end.
//
// The temporary directory itself is refused when another user could swap
// what is inside: it must belong to this user or to root and, when others
// may write in it, be sticky.
//
// Every name the run uses (the copies, the archive's entries, the setup
// program) lives inside it, so nothing another user planted in the shared
// directory is ever opened, replaced, started or deleted, and two runs at
// once do not meet.

#include "platform/dos/dos_path.h"
#include "platform/dos/held_folder.h"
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
    if (s_.TempBase.size() + kFolderNameLength + kLongestFileName > ShortString::MaxLength) return false;
    stowix::THeldFolder base, mine;
    stowix::TFolderRefusal why;
    if (!stowix::THeldFolder::Open(DosToHostPath(s_.TempBase), false, base, why) ||
        !base.MakePrivate(kFolderPrefix, mine, why)) {
        s_.FolderRefusal = why.Text;
        return false;
    }
    s_.PrivateFolder = mine.HostPath();
    s_.RunFolder = std::move(mine);
    if (!s_.RunFolder.Enter()) {
        RemoveRunFolder();
        return false;
    }
    s_.TempDir = ShortString(".");
    c.SetTargetPath(s_.TempDir + "\\");
    return true;
}

void TForm1::RemoveRunFolder() {
    if (s_.PrivateFolder.empty()) return;
    // An error leaves what could not go; there is no one to tell. With
    // --keep the folder stays; the working directory goes back either way.
    if (s_.Keep) return s_.RunFolder.Leave();
    (void)s_.RunFolder.Remove();
    s_.RunFolder = stowix::THeldFolder();
    s_.PrivateFolder.clear();
    s_.TempDir = ShortString();
}

}  // namespace stowix
