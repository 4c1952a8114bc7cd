// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/scratch_names.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace stowix {

namespace {
// A signal handler can reach nothing but static data, so the names live in
// a fixed table; a slot's path is complete before its flag is set, and the
// flag is cleared before the path is touched again. The tool holds one or
// two names at a time.
constexpr int kSlots = 16;
constexpr std::size_t kPathBytes = 4096;
struct Slot {
    std::atomic<int> Held{0};
    char Path[kPathBytes] = {};
};
Slot g_slots[kSlots];
std::mutex g_claim;  // claiming and releasing run outside the handler

extern "C" void RemoveScratchAndEnd(int sig) {
    for (Slot& s : g_slots)
        if (s.Held.load() == 1) ::unlink(s.Path);
    ::_exit(128 + sig);
}

void InstallOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old {};
            if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
            struct sigaction sa {};
            sa.sa_handler = RemoveScratchAndEnd;
            sigemptyset(&sa.sa_mask);
            for (int other : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, other);
            ::sigaction(sig, &sa, nullptr);
        }
    });
}
}  // namespace

ScratchName::ScratchName(const std::string& hostPath) {
    InstallOnce();
    if (hostPath.size() >= kPathBytes) return;
    std::lock_guard<std::mutex> lock(g_claim);
    for (int i = 0; i < kSlots; ++i) {
        Slot& s = g_slots[i];
        if (s.Held.load() != 0) continue;
        std::memcpy(s.Path, hostPath.c_str(), hostPath.size() + 1);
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
