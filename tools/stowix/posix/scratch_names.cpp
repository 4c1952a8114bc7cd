// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/scratch_names.h"

#include <signal.h>
#include <unistd.h>

#include <mutex>

#include "tools/stowix/scratch_table.h"

namespace stowix {

namespace {
// Removes the scratch files still held when a signal ends the tool. A ScratchName claims a slot
// here and releases it when destroyed; the handler unlinks what is left.
ScratchTable<char> g_names;

// Calls unlink and _exit, which are allowed in a signal handler. SIGINT (2) gives status 130.
extern "C" void RemoveScratchAndEnd(int sig) {
    g_names.ForEachHeld([](const char* path) { ::unlink(path); });
    ::_exit(128 + sig);
}

void InstallOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old {};
            // A signal ignored from the start, as under nohup, stays ignored.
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
    slot_ = g_names.Claim(hostPath);
}

ScratchName::~ScratchName() { g_names.Release(slot_); }

}  // namespace stowix
