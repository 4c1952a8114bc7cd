// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/pe_image.h"

#include <algorithm>
#include <exception>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace stowix {

namespace payload {
namespace {
constexpr uint16_t kPe32 = 0x10B;
constexpr uint16_t kPe32Plus = 0x20B;

// Little-endian fields at absolute offsets; false when one does not lie in
// the file.
struct FieldReader {
    TStream& File;
    int64_t Length;
    bool Read(int64_t at, int size, uint32_t& value) {
        if (at < 0 || at + size > Length) return false;
        uint8_t b[4] = {};
        File.SetPosition(at);
        if (File.Read(b, size) != size) return false;
        value = 0;
        for (int i = size - 1; i >= 0; --i) value = (value << 8) | b[i];
        return true;
    }
};
}  // namespace

PeFields ReadPeFields(TStream& file) {
    PeFields pe;
    try {
        FieldReader r{file, file.Size()};
        uint32_t mz = 0, sig = 0, peMagic = 0, optSize = 0, magic = 0, count = 0;
        if (!r.Read(0, 2, mz) || mz != 0x5A4D || !r.Read(0x3C, 4, sig)) return pe;
        if (!r.Read(sig, 4, peMagic) || peMagic != 0x00004550) return pe;
        if (!r.Read(int64_t{sig} + 20, 2, optSize)) return pe;
        const int64_t opt = int64_t{sig} + 24;
        if (!r.Read(opt, 2, magic) || (magic != kPe32 && magic != kPe32Plus)) return pe;
        const int64_t countAt = opt + (magic == kPe32 ? 92 : 108);
        const int64_t directories = countAt + 4;
        if (optSize < 68 || !r.Read(countAt, 4, count)) return pe;
        pe.IsPe = true;
        pe.CheckSumAt = opt + 64;
        // Only the entries that the optional header has room for count.
        const int64_t room = opt + optSize > directories ? (opt + optSize - directories) / 8 : 0;
        pe.DirectoryCount = static_cast<uint32_t>(count < room ? count : room);
        if (pe.HasSecurityEntry()) {
            pe.SecurityEntryAt = directories + 8 * int64_t{kPeSecurityDirectory};
            if (!r.Read(pe.SecurityEntryAt, 4, pe.SecurityStart) || !r.Read(pe.SecurityEntryAt + 4, 4, pe.SecuritySize))
                pe.DirectoryCount = kPeSecurityDirectory;
        }
    } catch (const std::exception&) {
        return PeFields{};
    }
    return pe;
}

bool RemoveCertificateTable(std::vector<uint8_t>& image) {
    TMemoryStream view(image.data(), image.size());
    const PeFields pe = ReadPeFields(view);
    if (!pe.HasSecurityEntry() || pe.SecuritySize == 0) return false;
    if (int64_t{pe.SecurityStart} + pe.SecuritySize != static_cast<int64_t>(image.size()))
        throw Exception("its certificate table does not end the file");
    image.resize(pe.SecurityStart);
    std::fill_n(image.begin() + pe.SecurityEntryAt, kPeSecurityEntrySize, uint8_t{0});
    return true;
}

void PeChecksum::Update(const void* data, std::size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    std::size_t i = 0;
    // A chunk may start at an odd offset: its first byte is a word's high
    // half.
    if ((length_ & 1) != 0 && n > 0) sum_ += uint64_t{p[i++]} << 8;
    // Each step adds at most 0xFFFF; 2^48 words would be needed to reach
    // the top of the 64-bit sum, far beyond any file this reads.
    for (; i + 1 < n; i += 2) sum_ += uint64_t{p[i]} | (uint64_t{p[i + 1]} << 8);
    if (i < n) sum_ += p[i];
    length_ += n;
}

uint32_t PeChecksum::Finish() const {
    uint64_t s = sum_;
    while ((s >> 16) != 0) s = (s & 0xFFFF) + (s >> 16);
    return static_cast<uint32_t>(s + length_);
}

}  // namespace payload

}  // namespace stowix
