// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A read-only view of one blob of a stub: the bytes [start, start + size)
// of the file, seen as a stream of their own that begins at 0 and ends with
// the blob. Whoever reads the archive through it finds exactly what the
// stub copies out, and cannot run into the data file or the trailer.

#include <cstdint>

#include "platform/rtl/streams.h"

namespace stowix {

namespace payload {

class TBlobStream : public TStream {
public:
    // file must outlive the view; its position is the view's business
    // while the view is read.
    TBlobStream(TStream& file, int64_t start, int64_t size);

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;  // raises EWriteError
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return size_; }

private:
    TStream& file_;
    int64_t start_;
    int64_t size_;
    int64_t pos_ = 0;
};

}  // namespace payload

}  // namespace stowix
