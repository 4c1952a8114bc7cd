// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The table behind ScratchName (scratch_names.h), the same on every host:
// a signal handler can reach nothing but static data, so the names live in
// a fixed table; a slot's path is complete before its flag is set, and the
// flag is cleared before the path is touched again. The tool holds one or
// two names at a time, or one for each entry extract -j has in flight.
// Char is the host's path character (char on POSIX, wchar_t on Windows).

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace stowix {

template <typename Char>
class ScratchTable {
public:
    static constexpr int kSlots = 2056;  // extract -j holds at most 2048 entries in flight
    static constexpr std::size_t kPathLength = 4096;

    // The slot that holds path from now on; -1 when the path is too long or
    // the table is full (nothing is removed for it then).
    int Claim(const std::basic_string<Char>& path) {
        if (path.size() >= kPathLength) return -1;
        std::lock_guard<std::mutex> lock(claim_);
        for (int i = 0; i < kSlots; ++i) {
            Slot& s = slots_[i];
            if (s.Held.load() != 0) continue;
            std::memcpy(s.Path, path.c_str(), (path.size() + 1) * sizeof(Char));
            s.Held.store(1);
            return i;
        }
        return -1;
    }
    void Release(int slot) {
        if (slot < 0) return;
        std::lock_guard<std::mutex> lock(claim_);
        slots_[slot].Held.store(0);
    }
    // Calls remove with each path held; for the signal handler: it takes
    // no lock and touches nothing but the table.
    template <typename Remove>
    void ForEachHeld(Remove remove) {
        for (Slot& s : slots_)
            if (s.Held.load() == 1) remove(s.Path);
    }

private:
    struct Slot {
        std::atomic<int> Held{0};
        Char Path[kPathLength] = {};
    };
    Slot slots_[kSlots];
    std::mutex claim_;  // claiming and releasing run outside the handler
};

}  // namespace stowix
