// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/scratch_names.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>

#include "platform/rtl/win32/wide_text.h"

namespace stowix {

namespace {
// As on POSIX: a fixed table the handler can reach. Ctrl+C and Ctrl+Break
// arrive as SIGINT (and SIGBREAK) on a thread of their own.
constexpr int kSlots = 2056;  // extract -j holds at most 2048 entries in flight
constexpr std::size_t kPathChars = 4096;
struct Slot {
    std::atomic<int> Held{0};
    wchar_t Path[kPathChars] = {};
};
Slot g_slots[kSlots];
std::mutex g_claim;

extern "C" void RemoveScratchAndEnd(int sig) {
    for (Slot& s : g_slots)
        if (s.Held.load() == 1) ::DeleteFileW(s.Path);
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
    const std::wstring wide = WidePath(hostPath);
    if (wide.size() >= kPathChars) return;
    std::lock_guard<std::mutex> lock(g_claim);
    for (int i = 0; i < kSlots; ++i) {
        Slot& s = g_slots[i];
        if (s.Held.load() != 0) continue;
        std::memcpy(s.Path, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        s.Held.store(1);
        slot_ = i;
        return;
    }
}

ScratchName::~ScratchName() {
    if (slot_ < 0) return;
    std::lock_guard<std::mutex> lock(g_claim);
    g_slots[slot_].Held.store(0);
}

}  // namespace stowix
