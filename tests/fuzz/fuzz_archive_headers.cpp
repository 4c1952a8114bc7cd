// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The archive walk (and the header readers under it) on arbitrary bytes:
// every outcome is a row of entries that moves forward and an end, or one
// of the component's exceptions.

#include <cstddef>
#include <cstdint>

#include "archive/archive_walk.h"
#include "archive/stowix.h"
#include "platform/rtl/streams.h"

using namespace stowix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream s(data, size);
    TStowix c;
    if (size > 0 && (data[0] & 1)) c.OnRecognize = [](const ShortString&, bool& ok) { ok = true; };
    // Counting every entry when the second byte is odd, none otherwise (the
    // walk then reads every header to the stream's end).
    const bool count = size > 1 && (data[1] & 1);
    try {
        ArchiveWalk walk(c, s);
        WalkedEntry e;
        int64_t last = -1;
        while (walk.Next(e)) {
            if (e.Name.size() > 255) __builtin_trap();
            // Every step moves forward: a walk never revisits an entry.
            if (e.HeaderOffset <= last || e.DataOffset < e.HeaderOffset + TEntryHeader::Size) __builtin_trap();
            if (walk.StoredBytesPresent(e) < 0 || walk.StoredBytesPresent(e) > e.StoredBytes()) __builtin_trap();
            last = e.HeaderOffset;
            if (count) walk.Count(e);
            walk.SkipData(e);
        }
        if (walk.End() == WalkEnd::None) __builtin_trap();
        if (walk.End() == WalkEnd::Total && !walk.TotalReached()) __builtin_trap();
    } catch (const Exception&) {
    }
    return 0;
}
