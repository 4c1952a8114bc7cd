// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The held folder on Windows: a handle opened on the folder itself (never
// through a reparse point at its name) and shared for reading and writing
// but not for deletion, so that neither it nor a folder above it can be
// renamed or removed while it is held: the system refuses to rename a
// folder with open handles below it. The working directory is set by path
// once the handle is held, which then can only name the folder held.
//
// Ownership is not read from the access list: the folders the run makes
// carry an owner-only list (see private_folder.cpp), and a base folder that
// others could write in is one the user chose (TEMP is the user's own).

#include "platform/dos/held_folder.h"

#include <windows.h>

#include "platform/dos/private_folder.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/win32/wide_text.h"

namespace stowix {
namespace {
struct THandle {
    HANDLE H = INVALID_HANDLE_VALUE;
    THandle() = default;
    explicit THandle(HANDLE h) : H(h) {}
    ~THandle() {
        if (H != INVALID_HANDLE_VALUE) ::CloseHandle(H);
    }
    THandle(THandle&& o) noexcept : H(o.H) { o.H = INVALID_HANDLE_VALUE; }
    THandle& operator=(THandle&& o) noexcept {
        if (this != &o) {
            if (H != INVALID_HANDLE_VALUE) ::CloseHandle(H);
            H = o.H;
            o.H = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Opens the folder at path, refusing a reparse point (a link or junction)
// at its name.
bool HoldAt(const std::string& path, THandle& out, std::string& problem) {
    const std::wstring wide = WidePath(path);
    HANDLE h = ::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        problem = path + ": cannot open the folder";
        return false;
    }
    out = THandle(h);
    BY_HANDLE_FILE_INFORMATION info {};
    if (!::GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        problem = path + ": not a directory";
        return false;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        problem = path + ": a link where a folder was";
        return false;
    }
    return true;
}
}  // namespace

struct THeldFolder::Impl {
    THandle Handle;
    std::string Path;
    bool Made = false;
    std::wstring Before;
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
    std::string path = hostPath;
    while (path.size() > 3 && IsSeparator(path.back())) path.pop_back();
    // Every folder on the way, made when missing and asked to.
    bool madeLast = false;
    const std::size_t root = path.size() > 2 && path[1] == ':' ? 3 : 1;
    for (std::size_t at = path.find_first_of("\\/", root);; at = path.find_first_of("\\/", at + 1)) {
        const std::string part = at == std::string::npos ? path : path.substr(0, at);
        const DWORD a = ::GetFileAttributesW(WidePath(part).c_str());
        madeLast = false;
        if (a == INVALID_FILE_ATTRIBUTES) {
            if (!makeMissing) {
                why.Text = part + ": no such folder";
                return false;
            }
            if (!::CreateDirectoryW(WidePath(part).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
                why.Text = part + ": cannot make the folder";
                return false;
            }
            madeLast = true;
        } else if ((a & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            why.Text = part + ": not a directory";
            return false;
        }
        if (at == std::string::npos) break;
    }
    std::string problem;
    if (!HoldAt(path, impl->Handle, problem)) {
        why.Text = problem;
        return false;
    }
    impl->Path = path;
    impl->Made = madeLast;
    out = THeldFolder();
    out.impl_ = std::move(impl);
    return true;
}

bool THeldFolder::MakePrivate(const std::string& prefix, THeldFolder& out, TFolderRefusal& why) const {
    auto impl = std::make_unique<Impl>();
    try {
        impl->Path = MakePrivateFolder(impl_->Path, prefix);
    } catch (const Exception& e) {
        why.Text = e.what();
        return false;
    }
    std::string problem;
    if (!HoldAt(impl->Path, impl->Handle, problem)) {
        why.Text = problem;
        return false;
    }
    impl->Made = true;
    out = THeldFolder();
    out.impl_ = std::move(impl);
    return true;
}

bool THeldFolder::IsOpen() const { return impl_ && impl_->Handle.H != INVALID_HANDLE_VALUE; }
bool THeldFolder::Made() const { return impl_ && impl_->Made; }
const std::string& THeldFolder::HostPath() const {
    static const std::string none;
    return impl_ ? impl_->Path : none;
}

bool THeldFolder::KeepToOwner() { return IsOpen(); }

bool THeldFolder::IsEmpty() const {
    if (!IsOpen()) return false;
    WIN32_FIND_DATAW found {};
    HANDLE f = ::FindFirstFileW((WidePath(impl_->Path) + L"\\*").c_str(), &found);
    if (f == INVALID_HANDLE_VALUE) return false;
    bool empty = true;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") empty = false;
    } while (empty && ::FindNextFileW(f, &found));
    ::FindClose(f);
    return empty;
}

bool THeldFolder::Enter() {
    if (!IsOpen()) return false;
    if (impl_->Before.empty()) {
        // The working directory before, of any length (asked for its size
        // first).
        const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
        std::wstring before(size, L'\0');
        const DWORD n = size == 0 ? 0 : ::GetCurrentDirectoryW(size, before.data());
        if (n > 0 && n < size) impl_->Before.assign(before.data(), n);
    }
    return ::SetCurrentDirectoryW(WidePath(impl_->Path).c_str()) != 0;
}

void THeldFolder::Leave() {
    if (!impl_ || impl_->Before.empty()) return;
    (void)::SetCurrentDirectoryW(impl_->Before.c_str());
    impl_->Before.clear();
}

bool THeldFolder::RemoveContents() { return IsOpen() && RemoveFolderContents(impl_->Path); }

bool THeldFolder::Remove() {
    if (!IsOpen()) return true;
    Leave();
    const std::string path = impl_->Path;
    impl_.reset();  // a held folder cannot be removed
    return RemoveFolderTree(path);
}

}  // namespace stowix
