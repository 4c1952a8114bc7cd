// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The public listing on arbitrary bytes: a listing whose entries move
// forward and lie inside the stream, only the last one cut short and then
// named as the problem, or one of the component's exceptions; each whole
// entry expands or raises.

#include <cstddef>
#include <cstdint>

#include "archive/archive_listing.h"
#include "archive/stowix.h"
#include "platform/rtl/streams.h"

using namespace stowix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream s(data, size);
    TStowix c;
    try {
        const ArchiveListing l = ListArchive(s);
        int64_t last = -1;
        for (std::size_t i = 0; i < l.Entries.size(); ++i) {
            const ListedEntry& e = l.Entries[i];
            if (e.HeaderOffset <= last || e.DataOffset < e.HeaderOffset + TEntryHeader::Size) __builtin_trap();
            if (!e.DataWhole && (i + 1 != l.Entries.size() || l.Whole())) __builtin_trap();
            last = e.HeaderOffset;
        }
        if (l.End < 0 || l.End > static_cast<int64_t>(size)) __builtin_trap();
        // Expanding is bounded by the input: only the first few entries.
        for (std::size_t i = 0; i < l.Entries.size() && i < 4; ++i) {
            TNullStream out;
            try {
                ExpandListedEntry(c, s, l, l.Entries[i], out);
            } catch (const Exception&) {
            }
        }
    } catch (const Exception&) {
    }
    return 0;
}
