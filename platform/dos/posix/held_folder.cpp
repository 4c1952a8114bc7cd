// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/dos/held_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "platform/dos/posix/dos_walk.h"
#include "platform/dos/posix/folder_contents.h"

namespace stowix {
namespace {
// A folder passed through: search permission is enough. The folder held at
// the end is opened for reading too, to list what is inside.
#ifdef O_PATH
constexpr int PassFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int PassFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
constexpr int HoldFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool Foreign(const struct stat& st) { return st.st_uid != ::geteuid() && st.st_uid != 0; }

// Others may write in it and it is not sticky: anyone may rename or replace
// what is inside.
bool OpenToOthers(const struct stat& st) { return (st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0; }

// The parts of a path, without empty ones and ".", the first one last (so
// that the walk takes them from the back).
std::vector<std::string> PartsOf(const std::string& path) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        at = end + 1;
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
    }
    std::reverse(parts.begin(), parts.end());
    return parts;
}

std::string Joined(const std::string& done, const std::string& part) {
    if (done.empty()) return part;
    return done.back() == '/' ? done + part : done + "/" + part;
}
}  // namespace

struct THeldFolder::Impl {
    TUniqueFd Fd;
    TUniqueFd Parent;  // the folder that holds it; -1 for "/" and "."
    std::string Leaf;
    std::string Path;
    bool Made = false;
    TUniqueFd Before;  // the working directory before Enter
};

THeldFolder::THeldFolder() = default;
THeldFolder::~THeldFolder() { Leave(); }
THeldFolder::THeldFolder(THeldFolder&&) noexcept = default;
THeldFolder& THeldFolder::operator=(THeldFolder&& other) noexcept {
    if (this != &other) {
        Leave();
        impl_ = std::move(other.impl_);
    }
    return *this;
}

bool THeldFolder::Open(const std::string& hostPath, bool makeMissing, THeldFolder& out, TFolderRefusal& why) {
    auto impl = std::make_unique<Impl>();
    const bool absolute = !hostPath.empty() && hostPath[0] == '/';
    impl->Fd = TUniqueFd(::open(absolute ? "/" : ".", PassFlags));
    if (impl->Fd.Get() < 0) {
        why.Text = hostPath + ": " + std::strerror(errno);
        return false;
    }
    // The parts still to walk, the next one last; a link taken puts the
    // parts of its target in front of the rest.
    std::vector<std::string> parts = PartsOf(hostPath);
    std::string done = absolute ? "/" : "";
    bool madeLast = false;
    int links = 0;
    while (!parts.empty()) {
        const std::string part = parts.back();
        parts.pop_back();
        done = Joined(done, part);
        struct stat st {};
        madeLast = false;
        if (::fstatat(impl->Fd.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !makeMissing) {
                why.Text = done + ": " + (errno == ENOENT ? std::string("no such folder") : std::strerror(errno));
                return false;
            }
            // A folder is made only where nobody else may rename it away.
            struct stat above {};
            if (::fstat(impl->Fd.Get(), &above) != 0 || Foreign(above) || OpenToOthers(above)) {
                why.Text = done + ": the folder above it belongs to another user or is open to all "
                                  "(give a folder of your own)";
                return false;
            }
            if (::mkdirat(impl->Fd.Get(), part.c_str(), 0777) == 0) {
                madeLast = true;
            } else if (errno != EEXIST) {
                why.Text = done + ": cannot make the folder: " + std::strerror(errno);
                return false;
            }
            if (::fstatat(impl->Fd.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                why.Text = done + ": " + std::strerror(errno);
                return false;
            }
        }
        if (S_ISLNK(st.st_mode)) {
            // A link someone else owns could point anywhere they like, and
            // they may change it between two runs; one in a folder others
            // may change could be swapped for theirs. The target is walked
            // part by part like the rest, never handed to the system whole.
            struct stat above {};
            if (Foreign(st) || ::fstat(impl->Fd.Get(), &above) != 0 || Foreign(above) || OpenToOthers(above)) {
                why.Text = done + ": a link that belongs to another user (give a folder of your own)";
                return false;
            }
            if (++links > 40) {
                why.Text = done + ": too many links on the way";
                return false;
            }
            std::string target(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(impl->Fd.Get(), part.c_str(), target.data(), target.size());
            if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
                why.Text = done + ": cannot read the link";
                return false;
            }
            target.resize(static_cast<std::size_t>(n));
            for (const std::string& p : PartsOf(target)) parts.push_back(p);
            if (target[0] == '/') {
                impl->Fd = TUniqueFd(::open("/", PassFlags));
                impl->Parent = TUniqueFd();
            }
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            why.Text = done + ": not a directory";
            return false;
        }
        TUniqueFd next(::openat(impl->Fd.Get(), part.c_str(), PassFlags | O_NOFOLLOW));
        if (next.Get() < 0) {
            why.Text = done + ": " + (errno == ELOOP ? std::string("a link where a folder was") : std::strerror(errno));
            return false;
        }
        struct stat opened {};
        if (::fstat(next.Get(), &opened) != 0 || !S_ISDIR(opened.st_mode)) {
            why.Text = done + ": not a directory";
            return false;
        }
        // A folder that this run made and that is not ours was swapped in
        // between the making and the opening.
        if (madeLast && opened.st_uid != ::geteuid()) {
            why.Text = done + ": the folder was replaced while it was made";
            return false;
        }
        impl->Parent = std::move(impl->Fd);
        impl->Leaf = part;
        impl->Fd = std::move(next);
    }
    // The folder held at the end, opened for reading, and trusted.
    if (impl->Parent.Get() >= 0) {
        TUniqueFd held(::openat(impl->Parent.Get(), impl->Leaf.c_str(), HoldFlags | O_NOFOLLOW));
        struct stat a {}, b {};
        // The name may be a link (taken above): then the folder is read
        // again through the descriptor already held.
        if (held.Get() < 0) held = TUniqueFd(::openat(impl->Fd.Get(), ".", HoldFlags));
        if (held.Get() < 0 || ::fstat(held.Get(), &a) != 0 || ::fstat(impl->Fd.Get(), &b) != 0 ||
            a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
            why.Text = hostPath + ": the folder changed while it was opened";
            return false;
        }
        impl->Fd = std::move(held);
    } else {
        impl->Fd = TUniqueFd(::openat(impl->Fd.Get(), ".", HoldFlags));
        if (impl->Fd.Get() < 0) {
            why.Text = hostPath + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st {};
    if (::fstat(impl->Fd.Get(), &st) != 0) {
        why.Text = hostPath + ": " + std::strerror(errno);
        return false;
    }
    if (Foreign(st)) {
        why.Text = hostPath + ": the folder belongs to another user (give a folder of your own)";
        return false;
    }
    if (OpenToOthers(st)) {
        why.Text = hostPath + ": others may write in the folder and it is not sticky (give a folder of your own)";
        return false;
    }
    impl->Path = hostPath;
    impl->Made = madeLast;
    out = THeldFolder();
    out.impl_ = std::move(impl);
    return true;
}

bool THeldFolder::MakePrivate(const std::string& prefix, THeldFolder& out, TFolderRefusal& why) const {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    // A hundred names taken in a row means someone is taking them on
    // purpose.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
        if (::mkdirat(impl_->Fd.Get(), name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            why.Text = impl_->Path + ": cannot make a private folder: " + std::strerror(errno);
            return false;
        }
        auto impl = std::make_unique<Impl>();
        impl->Fd = TUniqueFd(::openat(impl_->Fd.Get(), name.c_str(), HoldFlags | O_NOFOLLOW));
        struct stat st {};
        if (impl->Fd.Get() < 0 || ::fstat(impl->Fd.Get(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid() || ::fchmod(impl->Fd.Get(), S_IRWXU) != 0) {
            why.Text = impl_->Path + ": the private folder was replaced while it was made";
            return false;
        }
        impl->Parent = TUniqueFd(::fcntl(impl_->Fd.Get(), F_DUPFD_CLOEXEC, 0));
        impl->Leaf = name;
        impl->Path = Joined(impl_->Path, name);
        impl->Made = true;
        out = THeldFolder();
        out.impl_ = std::move(impl);
        return true;
    }
    why.Text = impl_->Path + ": cannot make a private folder: every name tried was taken";
    return false;
}

bool THeldFolder::IsOpen() const { return impl_ && impl_->Fd.Get() >= 0; }
bool THeldFolder::Made() const { return impl_ && impl_->Made; }
const std::string& THeldFolder::HostPath() const {
    static const std::string none;
    return impl_ ? impl_->Path : none;
}

bool THeldFolder::KeepToOwner() { return IsOpen() && ::fchmod(impl_->Fd.Get(), 0700) == 0; }

bool THeldFolder::IsEmpty() const {
    if (!IsOpen()) return false;
    DIR* d = ::fdopendir(::fcntl(impl_->Fd.Get(), F_DUPFD_CLOEXEC, 0));
    if (d == nullptr) return false;
    ::rewinddir(d);
    bool empty = true;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
    ::closedir(d);
    return empty;
}

bool THeldFolder::Enter() {
    if (!IsOpen()) return false;
    if (impl_->Before.Get() < 0) impl_->Before = TUniqueFd(::open(".", PassFlags));
    return ::fchdir(impl_->Fd.Get()) == 0;
}

void THeldFolder::Leave() {
    if (!impl_ || impl_->Before.Get() < 0) return;
    // Where the process came from may be gone; the root always is there.
    if (::fchdir(impl_->Before.Get()) != 0) (void)::chdir("/");
    impl_->Before = TUniqueFd();
}

bool THeldFolder::RemoveContents() { return IsOpen() && RemoveContentsAt(impl_->Fd.Get()); }

bool THeldFolder::Remove() {
    if (!IsOpen()) return true;
    bool ok = RemoveContents();
    Leave();
    struct stat mine {}, there {};
    if (impl_->Parent.Get() >= 0 && ::fstat(impl_->Fd.Get(), &mine) == 0 &&
        ::fstatat(impl_->Parent.Get(), impl_->Leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        mine.st_dev == there.st_dev && mine.st_ino == there.st_ino)
        ok = ::unlinkat(impl_->Parent.Get(), impl_->Leaf.c_str(), AT_REMOVEDIR) == 0 && ok;
    else
        ok = false;
    impl_.reset();
    return ok;
}

}  // namespace stowix
