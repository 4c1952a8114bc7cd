// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Started by the tests of WinExec: writes its command line to the file that
// STOWIX_CHILD_LOG names, then waits (at most 20 s) until the file that
// STOWIX_CHILD_RELEASE names exists, and exits.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int main() {
    wchar_t log[MAX_PATH] = {}, release[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"STOWIX_CHILD_LOG", log, MAX_PATH) != 0) {
        if (std::FILE* f = ::_wfopen(log, L"w")) {
            std::fwprintf(f, L"%ls\n", ::GetCommandLineW());
            std::fclose(f);
        }
    }
    if (::GetEnvironmentVariableW(L"STOWIX_CHILD_RELEASE", release, MAX_PATH) != 0) {
        for (int i = 0; i < 2000 && ::GetFileAttributesW(release) == INVALID_FILE_ATTRIBUTES; ++i) ::Sleep(10);
    }
    return 0;
}
