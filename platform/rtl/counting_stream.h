// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A stream that passes what is written on to another and counts it: how an
// expansion's output size is known when the destination cannot say (a pipe,
// standard output).

#include <cstdint>

#include "platform/rtl/streams.h"

namespace stowix {

class CountingStream : public TStream {
public:
    explicit CountingStream(TStream& to) : to_(to) {}
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void* buffer, int32_t count) override {
        const int32_t n = to_.Write(buffer, count);
        if (n > 0) count_ += n;
        return n;
    }
    int64_t Seek(int64_t, TSeekOrigin) override { return count_; }
    int64_t Size() override { return count_; }

private:
    TStream& to_;
    int64_t count_ = 0;
};

}  // namespace stowix
