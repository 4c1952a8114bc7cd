// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A folder held by its descriptor (a handle on Windows): once it is open,
// no step reads its path again, so a folder above it that another user may
// change (rename it away, put a link in its place) cannot turn a later
// step elsewhere.
//
// A folder is opened from the root down, each existing part of the path
// relative to the one above and without following a link; a link is taken
// only when it belongs to the user who runs this or to root, and the folder
// reached must be trusted as well: it belongs to that user or to root, and
// others may not write in it unless it is sticky (as /tmp is). Missing
// folders are made relative to the folder above them when asked.

#include <memory>
#include <string>

namespace stowix {

// Why a folder was refused, as one line that names it.
struct TFolderRefusal {
    std::string Text;
};

class THeldFolder {
public:
    THeldFolder();
    ~THeldFolder();
    THeldFolder(THeldFolder&&) noexcept;
    THeldFolder& operator=(THeldFolder&&) noexcept;
    THeldFolder(const THeldFolder&) = delete;
    THeldFolder& operator=(const THeldFolder&) = delete;

    // Opens hostPath as described above; makeMissing: folders that are not
    // there are made (mode 0777 less the umask). False with why filled.
    static bool Open(const std::string& hostPath, bool makeMissing, THeldFolder& out, TFolderRefusal& why);

    // Makes a folder prefix + six random characters inside this one, only
    // its owner may enter (0700), opens it without following a link and
    // checks that it is the one made: a directory of this user with that
    // mode. False with why filled.
    bool MakePrivate(const std::string& prefix, THeldFolder& out, TFolderRefusal& why) const;

    bool IsOpen() const;
    // Whether Open made the folder itself.
    bool Made() const;
    // True when nothing but "." and ".." is inside.
    bool IsEmpty() const;
    // Only its owner may enter it from now on (0700, set through the
    // descriptor); true on Windows, where the folder keeps its rights.
    bool KeepToOwner();
    // The path it was opened by (for messages and for the programs it hands
    // on; never used to reach it again).
    const std::string& HostPath() const;

    // Makes it the process's working directory, so that relative names
    // reach it; the one before comes back with Leave (or the destructor).
    bool Enter();
    void Leave();

    // Removes everything inside, never following a link; false when
    // something stayed.
    bool RemoveContents();
    // Removes everything inside and then the folder itself, from the folder
    // that held it, when that name still names this folder. Closes it.
    bool Remove();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace stowix
