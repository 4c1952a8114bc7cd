// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/posix/folder_contents.h"

namespace stowix {

std::string MakePrivateFolder(const std::string& hostParent, const std::string& prefix) {
    std::string parent = hostParent;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    std::string path = (parent == "/" ? "" : parent) + "/" + prefix + "XXXXXX";
    // mkdtemp creates the directory exclusively with mode 0700.
    if (::mkdtemp(path.data()) == nullptr) RaiseInOutError("Cannot make a private folder in", hostParent, errno);
    return path;
}

namespace {
// The names in a directory open at fd (which stays open and owned by the
// caller), without "." and "..".
bool NamesIn(int fd, std::vector<std::string>& names) {
    const int copy = ::dup(fd);
    if (copy < 0) return false;
    DIR* d = ::fdopendir(copy);
    if (d == nullptr) {
        ::close(copy);
        return false;
    }
    // The copy shares the descriptor's position: a listing before (IsEmpty)
    // left it at the end.
    ::rewinddir(d);
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    return true;
}
}  // namespace

// Empties the directory open at fd. Every step names an entry relative to
// its directory's descriptor and never follows a link: a folder is entered
// with O_NOFOLLOW | O_DIRECTORY, anything else is unlinked as it is.
bool RemoveContentsAt(int fd, int depth) {
    // Deeper than any path a short string can name: stop instead of
    // running out of descriptors.
    if (depth > 128) return false;
    std::vector<std::string> names;
    if (!NamesIn(fd, names)) return false;
    bool ok = true;
    for (const auto& name : names) {
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = ok && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                ok = false;
                continue;
            }
            if (st.st_uid == ::geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU) (void)::fchmod(sub, S_IRWXU);
            ok = RemoveContentsAt(sub, depth + 1) && ok;
            ::close(sub);
            if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
        } else if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    return ok;
}

bool RemoveFolderTree(const std::string& hostPath) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    const bool ok = RemoveContentsAt(fd, 0);
    ::close(fd);
    return ::rmdir(hostPath.c_str()) == 0 && ok;
}

bool RemoveFolderContents(const std::string& hostPath) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = RemoveContentsAt(fd, 0);
    ::close(fd);
    return ok;
}

}  // namespace stowix
