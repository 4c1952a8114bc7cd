// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// TSpillStream: a stream that keeps its bytes in memory up to a limit and
// moves them to an anonymous temporary file once it would grow past it, so
// that many of them held at once cost bounded memory. The temporary file is
// removed by the system when the stream goes, on every way out.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/rtl/streams.h"

namespace stowix {

class TSpillStream : public TStream {
public:
    explicit TSpillStream(int64_t memoryLimit) : limit_(memoryLimit) {}
    TSpillStream(const TSpillStream&) = delete;
    TSpillStream& operator=(const TSpillStream&) = delete;

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;

    bool Spilled() const { return file_ != nullptr; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    void Spill();

    int64_t limit_;
    TMemoryStream memory_;
    std::unique_ptr<std::FILE, FileCloser> file_;
};

}  // namespace stowix
