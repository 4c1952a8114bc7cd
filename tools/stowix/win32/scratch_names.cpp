// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/scratch_names.h"

#include <windows.h>

#include <csignal>
#include <mutex>

#include "platform/rtl/win32/wide_text.h"
#include "tools/stowix/scratch_table.h"

namespace stowix {

namespace {
// Ctrl+C and Ctrl+Break arrive as SIGINT (and SIGBREAK) on a thread of
// their own.
ScratchTable<wchar_t> g_names;

extern "C" void RemoveScratchAndEnd(int sig) {
    g_names.ForEachHeld([](const wchar_t* path) { ::DeleteFileW(path); });
    ::ExitProcess(static_cast<UINT>(128 + sig));
}

void InstallOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : {SIGINT, SIGTERM, SIGBREAK}) std::signal(sig, RemoveScratchAndEnd);
    });
}
}  // namespace

ScratchName::ScratchName(const std::string& hostPath) {
    InstallOnce();
    slot_ = g_names.Claim(WidePath(hostPath));
}

ScratchName::~ScratchName() { g_names.Release(slot_); }

}  // namespace stowix
