// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// An archive of one entry, seen through a window on the real one: a copy of
// its archive header whose total size cannot be reached, followed by one
// entry's header, name and data read in place.
//
// The tool hands each entry to the component's expansion driver on its own,
// so that one entry's failure ends only that entry: the driver keeps every
// rule of placing a file (safe names, free space, folders, links, dates and
// attributes) while the tool decides how to go on.

#include <array>
#include <cstdint>

#include "archive/archive_format.h"
#include "platform/rtl/streams.h"

namespace stowix {

class SingleEntryView : public TStream {
public:
    // The entry occupies [entryStart, entryEnd) of base.
    SingleEntryView(TStream& base, const TArchiveHeader& header, int64_t entryStart, int64_t entryEnd);

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return TArchiveHeader::Size + (end_ - start_); }

private:
    TStream& base_;
    std::array<uint8_t, TArchiveHeader::Size> header_{};
    int64_t start_;
    int64_t end_;
    int64_t position_ = 0;
};

}  // namespace stowix
