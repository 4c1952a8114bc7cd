#include "platform/rtl/streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/exceptions.h"

int64_t TStream::Size() {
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
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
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

// ---- TFileStream ----

namespace {
std::string OpenErrorText(const std::string& path, int err) {
    return "Cannot open file \"" + path + "\": " + std::strerror(err);
}
}  // namespace

TFileStream::TFileStream(const std::string& path, uint16_t mode) : name_(path) {
    int flags = O_CLOEXEC;
    if (mode == fmCreate) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        switch (mode & 0x3) {
        case fmOpenWrite: flags |= O_WRONLY; break;
        case fmOpenReadWrite: flags |= O_RDWR; break;
        default: flags |= O_RDONLY; break;
        }
    }
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) throw EFOpenError(OpenErrorText(path, errno));
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError(OpenErrorText(path, EISDIR));
    }
    if (mode != fmCreate && (mode & 0xF0) == fmShareExclusive) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            ::close(fd_);
            fd_ = -1;
            throw EFOpenError(OpenErrorText(path, err == EWOULDBLOCK ? EBUSY : err));
        }
    }
}

TFileStream::TFileStream(int fd, bool owns, std::string name) : fd_(fd), owns_(owns), name_(std::move(name)) {}

TFileStream::~TFileStream() {
    if (owns_ && fd_ >= 0) ::close(fd_);
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
    if (count <= 0) return 0;
    for (;;) {
        ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(count));
        if (n >= 0) return static_cast<int32_t>(n);
        if (errno != EINTR) throw EReadError("Read error on \"" + name_ + "\": " + std::strerror(errno));
    }
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    for (;;) {
        ssize_t n = ::write(fd_, buffer, static_cast<std::size_t>(count));
        if (n >= 0) return static_cast<int32_t>(n);
        if (errno != EINTR) throw EWriteError("Write error on \"" + name_ + "\": " + std::strerror(errno));
    }
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (r < 0) throw EReadError("Seek error on \"" + name_ + "\": " + std::strerror(errno));
    return static_cast<int64_t>(r);
}

int64_t TFileStream::Size() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw EReadError("Cannot size \"" + name_ + "\": " + std::strerror(errno));
    return static_cast<int64_t>(st.st_size);
}

// ---- TMemoryStream ----

TMemoryStream::TMemoryStream(const void* bytes, std::size_t n)
    : data_(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + n) {}

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
    if (count <= 0 || pos_ >= data_.size()) return 0;
    std::size_t n = std::min(static_cast<std::size_t>(count), data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    auto n = static_cast<std::size_t>(count);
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
    if (p < 0) throw EReadError("Seek before the start of a memory stream");
    pos_ = static_cast<std::size_t>(p);
    return p;
}

// ---- TNullStream ----

int32_t TNullStream::Write(const void*, int32_t count) {
    if (count <= 0) return 0;
    pos_ += count;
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
