// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/single_entry_view.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/exceptions.h"

namespace stowix {

// Joins a packed copy of the archive header and the bytes [entryStart, entryEnd) of the base
// stream into one continuous read-only stream. Read takes positions below the header size from the
// copy and maps later ones into the base, and one call may cross that border. Seek changes only
// position_; the base itself is moved just before each read from it.
SingleEntryView::SingleEntryView(TStream& base, const TArchiveHeader& header, int64_t entryStart, int64_t entryEnd)
    : base_(base), start_(entryStart), end_(entryEnd) {
    TArchiveHeader h = header;
    // The driver stops once the expanded sizes reach the total; with the
    // largest one it stops only where the view ends, behind the entry.
    h.TotalSize = INT32_MAX;
    header_ = h.Pack();
}

int32_t SingleEntryView::Read(void* buffer, int32_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count && position_ < Size()) {
        if (position_ < TArchiveHeader::Size) {
            const auto n = static_cast<int32_t>(std::min<int64_t>(count - done, TArchiveHeader::Size - position_));
            std::memcpy(out + done, header_.data() + position_, static_cast<std::size_t>(n));
            done += n;
            position_ += n;
            continue;
        }
        const int64_t at = start_ + position_ - TArchiveHeader::Size;
        // Stops at the entry's end: with end_ 1500 and at 1480, no more than 20 bytes are asked
        // for. The loop condition keeps this above zero.
        const auto want = static_cast<int32_t>(std::min<int64_t>(count - done, end_ - at));
        base_.SetPosition(at);
        const int32_t n = base_.Read(out + done, want);
        // A base that ends early gives a short count, not an exception.
        if (n <= 0) break;
        done += n;
        position_ += n;
    }
    return done;
}

int32_t SingleEntryView::Write(const void*, int32_t) { throw EWriteError("An archive being read cannot be written"); }

int64_t SingleEntryView::Seek(int64_t offset, TSeekOrigin origin) {
    const int64_t from = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : Size();
    const int64_t p = from + offset;
    // Positions past the end are accepted; Read then returns 0.
    if (p < 0) throw EReadError("Seek before the start of a stream");
    position_ = p;
    return position_;
}

}  // namespace stowix
