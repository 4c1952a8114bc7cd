// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The archive walk (and the header readers under it) on arbitrary bytes:
// every outcome is a row of entries that moves forward and an end, or one
// of the component's exceptions; where it is cut short is said in bounds.

#include <cstddef>
#include <cstdint>

#include "archive/archive_cut.h"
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
        std::size_t walked = 0;
        while (walk.Next(e)) {
            ++walked;
            if (const ArchiveCut cut = DataCut(walk, e, walked)) {
                if (cut.Present < 0 || cut.Present >= cut.Needed || cut.Entry != walked) __builtin_trap();
                if (CutText(cut, e.Name.str()).empty()) __builtin_trap();
            }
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
        const EndHeaderBytes& at = walk.EndHeader();
        if (walk.End() == WalkEnd::StreamEnd && !at.BadNameLength &&
            (at.Present < 0 || at.Present >= at.Needed || at.Needed < TEntryHeader::Size))
            __builtin_trap();
        if (const ArchiveCut cut = EndCut(walk, walked); cut && CutText(cut, "").empty()) __builtin_trap();
    } catch (const Exception&) {
    }
    return 0;
}
