// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/rtl/streams.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/exceptions.h"

namespace stowix {

int64_t TStream::Size() {
    // The position is noted before the seek to the end and restored afterwards, so asking for the
    // size midway through a stream does not disturb the reading. The stream must be able to seek.
    int64_t here = Position();
    int64_t end = Seek(0, TSeekOrigin::soEnd);
    Seek(here, TSeekOrigin::soBeginning);
    return end;
}

void TStream::ReadBuffer(void* buffer, int32_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        int32_t n = Read(p + done, count - done);
        // Read may deliver less than asked, so the loop goes on from p + done. A result of 0 has
        // to raise, or the loop would never end; the bytes that did arrive stay consumed.
        if (n <= 0) throw EReadError("Stream read error");
        done += n;
    }
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        int32_t n = Write(p + done, count - done);
        if (n <= 0) throw EWriteError("Stream write error");
        done += n;
    }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // Zero stands for the whole source, so it cannot be used to copy nothing. The source is
    // rewound first, while this stream writes on from where it is.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // One block serves every round: a count of 100000 goes as 61440 and then 38560 bytes.
    std::vector<uint8_t> block(static_cast<std::size_t>(std::min<int64_t>(count, 61440)));
    int64_t left = count;
    while (left > 0) {
        auto n = static_cast<int32_t>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
        source.ReadBuffer(block.data(), n);
        WriteBuffer(block.data(), n);
        left -= n;
    }
    return count;
}

// ---- TMemoryStream ----

TMemoryStream::TMemoryStream(const void* bytes, std::size_t n)
    : data_(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + n) {}

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
    // Seek may leave pos_ beyond the end. This test must come before the subtraction below, which
    // is unsigned and would wrap.
    if (count <= 0 || pos_ >= data_.size()) return 0;
    std::size_t n = std::min(static_cast<std::size_t>(count), data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    auto n = static_cast<std::size_t>(count);
    // Writing inside the data overwrites it and only the part beyond the end grows it. After a
    // seek past the end the gap is filled with zeros: 4 bytes held, position 10 and 2 bytes
    // written give 12 bytes, with 4..9 zero.
    if (pos_ + n > data_.size()) data_.resize(pos_ + n);
    std::memcpy(data_.data() + pos_, buffer, n);
    pos_ += n;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == TSeekOrigin::soBeginning ? 0
                 : origin == TSeekOrigin::soCurrent   ? static_cast<int64_t>(pos_)
                                                      : static_cast<int64_t>(data_.size());
    int64_t p = base + offset;
    // Only the start is a limit; a position past the end is accepted, and the data does not grow
    // until a Write.
    if (p < 0) throw EReadError("Seek before the start of a memory stream");
    pos_ = static_cast<std::size_t>(p);
    return p;
}

// ---- TNullStream ----

int32_t TNullStream::Write(const void*, int32_t count) {
    if (count <= 0) return 0;
    pos_ += count;
    // The size is the furthest position written to, so overwriting adds nothing: 100 bytes, a seek
    // to 0 and 10 more still make 100.
    size_ = std::max(size_, pos_);
    return count;
}

int64_t TNullStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : size_;
    int64_t p = base + offset;
    if (p < 0) throw EReadError("Seek before the start of a stream");
    pos_ = p;
    return p;
}

}  // namespace stowix
