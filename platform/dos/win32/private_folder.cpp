// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The private folder on Windows: a fresh random name, created exclusively
// with an access list that lets in the user who made it and nobody else
// (no inherited entries). The removal deletes links (reparse points) as
// themselves and never walks through them.

#include "platform/dos/private_folder.h"

#include <windows.h>
#include <sddl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dos/win32/win_error.h"
#include "platform/rtl/win32/wide_text.h"

namespace stowix {

namespace {
struct TLocalFree {
    void operator()(void* p) const { ::LocalFree(p); }
};

// "D:P(A;OICI;FA;;;<user>)": full access for the process's user, inherited by
// everything made inside; protected, so the parent's entries do not apply.
std::wstring OwnerOnlyDescriptor() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buf(size);
    std::wstring sddl;
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buf.data(), size, &size)) {
        wchar_t* sid = nullptr;
        if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &sid)) {
            sddl = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
            ::LocalFree(sid);
        }
    }
    ::CloseHandle(token);
    return sddl;
}

bool RandomName(std::string& out) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    // RtlGenRandom, the system's source of random bytes.
    HMODULE advapi = ::GetModuleHandleW(L"advapi32.dll");
    using GenRandom = BOOLEAN(WINAPI*)(PVOID, ULONG);
    auto gen = advapi ? reinterpret_cast<GenRandom>(reinterpret_cast<void*>(::GetProcAddress(advapi, "SystemFunction036")))
                      : nullptr;
    if (gen == nullptr || !gen(bytes, sizeof bytes)) return false;
    out.clear();
    for (unsigned char b : bytes) out += kLetters[b % (sizeof kLetters - 1)];
    return true;
}

bool RemoveContents(const std::wstring& dir, int depth);

bool RemoveEntry(const std::wstring& path, DWORD attributes, int depth) {
    if (attributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // A linked folder goes as the link; only a real one is emptied.
        if (!link && !RemoveContents(path, depth + 1)) return false;
        return ::RemoveDirectoryW(path.c_str()) != 0;
    }
    return ::DeleteFileW(path.c_str()) != 0;
}

bool RemoveContents(const std::wstring& dir, int depth) {
    if (depth > 128) return false;
    WIN32_FIND_DATAW data{};
    HANDLE find = ::FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    struct TEntry {
        std::wstring Name;
        DWORD Attributes;
    };
    std::vector<TEntry> entries;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") entries.push_back({name, data.dwFileAttributes});
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    bool ok = true;
    for (const auto& e : entries) ok = RemoveEntry(dir + L"\\" + e.Name, e.Attributes, depth) && ok;
    return ok;
}
}  // namespace

std::string MakePrivateFolder(const std::string& hostParent, const std::string& prefix) {
    std::string parent = hostParent;
    while (parent.size() > 3 && (parent.back() == '\\' || parent.back() == '/')) parent.pop_back();
    if (!parent.empty() && parent.back() != '\\' && parent.back() != '/') parent += '\\';
    const std::wstring sddl = OwnerOnlyDescriptor();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (sddl.empty() ||
        !::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        RaiseWinInOutError("Cannot make a private folder in", hostParent, ::GetLastError());
    std::unique_ptr<void, TLocalFree> owned(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    DWORD error = ERROR_ALREADY_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_ALREADY_EXISTS; ++attempt) {
        std::string name;
        if (!RandomName(name)) RaiseWinInOutError("Cannot make a private folder in", hostParent, ::GetLastError());
        const std::string path = parent + prefix + name;
        // CreateDirectory fails on anything already there, a link included.
        if (::CreateDirectoryW(WidePath(path).c_str(), &attributes)) return path;
        error = ::GetLastError();
    }
    RaiseWinInOutError("Cannot make a private folder in", hostParent, error);
}

bool RemoveFolderTree(const std::string& hostPath) {
    const std::wstring path = WidePath(hostPath);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // A program that has just ended may hold its working folder (here: this
    // one) for a moment longer, as may a virus scanner a file it looks at:
    // the removal is tried again for up to two seconds.
    for (int attempt = 0;; ++attempt) {
        if (RemoveEntry(path, attributes, 0)) return true;
        if (attempt == 40 || ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
        ::Sleep(50);
    }
}

bool RemoveFolderContents(const std::string& hostPath) { return RemoveContents(WidePath(hostPath), 0); }

}  // namespace stowix
