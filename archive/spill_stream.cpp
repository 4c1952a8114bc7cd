// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "archive/spill_stream.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/scratch_file.h"

namespace stowix {

namespace {
[[noreturn]] void TempFileFailed(const char* what) {
    throw EWriteError(std::string("Temporary file: cannot ") + what + ": " + std::strerror(errno));
}
}  // namespace

void TSpillStream::Spill() {
    // A file without a name that goes when it is closed, in the user's
    // folder for scratch files (std::tmpfile would always use /tmp, or the
    // drive's root on Windows).
    file_.reset(stowix::OpenScratchFile());
    if (!file_) TempFileFailed("create");
    const auto& bytes = memory_.Bytes();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
        TempFileFailed("write");
    const int64_t at = memory_.Position();
    // Positions stay below 2 GiB (the archive's sizes are 32-bit), so a long
    // holds them wherever long has 32 bits.
    if (std::fseek(file_.get(), static_cast<long>(at), SEEK_SET) != 0) TempFileFailed("seek");
    memory_ = TMemoryStream();
}

int32_t TSpillStream::Read(void* buffer, int32_t count) {
    if (!file_) return memory_.Read(buffer, count);
    if (count <= 0) return 0;
    std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(count), file_.get());
    if (n == 0 && std::ferror(file_.get())) TempFileFailed("read");
    return static_cast<int32_t>(n);
}

int32_t TSpillStream::Write(const void* buffer, int32_t count) {
    if (!file_ && memory_.Position() + count > limit_) Spill();
    if (!file_) return memory_.Write(buffer, count);
    if (count <= 0) return 0;
    if (std::ftell(file_.get()) > static_cast<long>(INT32_MAX - count)) throw EWriteError("Temporary file: over 2 GiB");
    std::size_t n = std::fwrite(buffer, 1, static_cast<std::size_t>(count), file_.get());
    if (n != static_cast<std::size_t>(count)) TempFileFailed("write");
    return count;
}

int64_t TSpillStream::Seek(int64_t offset, TSeekOrigin origin) {
    if (!file_) return memory_.Seek(offset, origin);
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    if (offset < LONG_MIN || offset > LONG_MAX || std::fseek(file_.get(), static_cast<long>(offset), whence) != 0)
        TempFileFailed("seek");
    return std::ftell(file_.get());
}

int64_t TSpillStream::Size() {
    if (!file_) return memory_.Size();
    return TStream::Size();
}

}  // namespace stowix
