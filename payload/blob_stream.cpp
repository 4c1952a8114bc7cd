// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/blob_stream.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"

namespace stowix {

namespace payload {

// Presents part of another stream as a stream whose offsets begin at 0. Read moves file_ to start_
// + pos_ before each transfer, while Seek changes only pos_ and leaves file_ where it is.
TBlobStream::TBlobStream(TStream& file, int64_t start, int64_t size) : file_(file), start_(start), size_(size) {}

int32_t TBlobStream::Read(void* buffer, int32_t count) {
    if (count <= 0 || pos_ >= size_) return 0;
    // With size_ 10 and pos_ 8, a request for 5 bytes is cut to 2.
    const auto n = static_cast<int32_t>(std::min<int64_t>(count, size_ - pos_));
    file_.SetPosition(start_ + pos_);
    const int32_t got = file_.Read(buffer, n);
    if (got > 0) pos_ += got;
    return got;
}

int32_t TBlobStream::Write(const void*, int32_t) { throw EWriteError("A blob of a stub is read-only"); }

int64_t TBlobStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : size_;
    const int64_t p = base + offset;
    if (p < 0) throw EReadError("Seek before the start of a blob");
    // A position past size_ is accepted; Read then returns 0 there.
    pos_ = p;
    return p;
}

}  // namespace payload

}  // namespace stowix
