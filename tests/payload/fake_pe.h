// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A small Windows program image (headers only, the rest filler) for tests of
// the payload's tail on PE stubs, what a signer does to a file, and the PE
// checksum as the standard algorithm computes it.

#include <cstdint>
#include <cstring>

#include "tests/support/test_support.h"

namespace stowix {

namespace stubtest {

inline void PutLe(testsupport::Bytes& b, std::size_t at, uint32_t v, int size) {
    for (int i = 0; i < size; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<uint8_t>(v >> (8 * i));
}

// The headers of a 32-bit Windows program with 16 data directories and the
// rest zeros: e_lfanew 0x40, the optional header at 0x58 (its CheckSum at
// 0x98, the security directory entry at 0xD8).
inline testsupport::Bytes FakePeImage(std::size_t size = 1024) {
    testsupport::Bytes b(size, 0);
    b[0] = 'M';
    b[1] = 'Z';
    PutLe(b, 0x3C, 0x40, 4);
    std::memcpy(&b[0x40], "PE\0\0", 4);
    PutLe(b, 0x44, 0x14C, 2);      // i386
    PutLe(b, 0x40 + 20, 0xE0, 2);  // SizeOfOptionalHeader: 96 + 16 * 8
    PutLe(b, 0x58, 0x10B, 2);      // PE32
    PutLe(b, 0x58 + 92, 16, 4);    // NumberOfRvaAndSizes
    PutLe(b, 0x98, 0x12345678, 4); // a linker's stale checksum
    for (std::size_t i = 0x200; i < size; ++i) b[i] = static_cast<uint8_t>(i * 7);
    return b;
}
constexpr std::size_t kFakePeCheckSumAt = 0x98;
constexpr std::size_t kFakePeSecurityAt = 0xD8;

// What a signer does: pad to 8 bytes, append a certificate table of `size`
// bytes, point the security directory at it and rewrite the checksum.
inline testsupport::Bytes FakeSigned(testsupport::Bytes file, std::size_t size = 1000) {
    while (file.size() % 8 != 0) file.push_back(0);
    const std::size_t start = file.size();
    for (std::size_t i = 0; i < size; ++i) file.push_back(static_cast<uint8_t>(0x30 + i % 40));
    PutLe(file, kFakePeSecurityAt, static_cast<uint32_t>(start), 4);
    PutLe(file, kFakePeSecurityAt + 4, static_cast<uint32_t>(size), 4);
    PutLe(file, kFakePeCheckSumAt, 0xCAFE, 4);
    return file;
}

// The standard PE checksum, word by word with the carry folded at each
// step, the field's own two words skipped.
inline uint32_t ReferencePeChecksum(const testsupport::Bytes& f, std::size_t fieldAt) {
    uint32_t sum = 0;
    for (std::size_t i = 0; i < f.size(); i += 2) {
        if (i == fieldAt || i == fieldAt + 2) continue;
        const uint32_t word = f[i] | (i + 1 < f.size() ? f[i + 1] << 8 : 0);
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return sum + static_cast<uint32_t>(f.size());
}

inline uint32_t Le32At(const testsupport::Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace stubtest

}  // namespace stowix
