// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A small Windows program image (headers only, the rest filler) for tests of
// the payload's tail on PE stubs, what a signer does to a file, and the PE
// checksum as the standard algorithm computes it.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace stowix {

namespace stubtest {

inline void PutLe(testsupport::Bytes& b, std::size_t at, uint32_t v, int size) {
    for (int i = 0; i < size; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<uint8_t>(v >> (8 * i));
}

// A VERSIONINFO block: the header (length, value length, type 1), the key
// in UTF-16 with its 0, the value (a text, or none) and the children, each
// padded to 4 bytes.
inline testsupport::Bytes FakeVersionBlock(const std::string& key, const std::string& text,
                                           const std::vector<testsupport::Bytes>& children = {}) {
    const auto utf16 = [](testsupport::Bytes& b, const std::string& s) {
        for (char c : s) b.insert(b.end(), {static_cast<uint8_t>(c), 0});
        b.insert(b.end(), {0, 0});
    };
    const auto pad = [](testsupport::Bytes& b) { b.resize((b.size() + 3) / 4 * 4, 0); };
    testsupport::Bytes b(6, 0);
    utf16(b, key);
    pad(b);
    if (!text.empty()) {
        utf16(b, text);
        pad(b);
    }
    for (const auto& c : children) b.insert(b.end(), c.begin(), c.end());
    PutLe(b, 0, static_cast<uint32_t>(b.size()), 2);
    PutLe(b, 2, text.empty() ? 0 : static_cast<uint32_t>(text.size() + 1), 2);
    PutLe(b, 4, 1, 2);
    return b;
}

// The headers of a 32-bit Windows program with 16 data directories and the
// rest zeros: e_lfanew 0x40, the optional header at 0x58 (its CheckSum at
// 0x98, the security directory entry at 0xD8). `marked`: one section,
// .rsrc at 0x200 (address 0x1000), that holds a VERSIONINFO resource naming
// presetup.exe 1.1.0, the version marker of a stub from 1.1.0 on.
inline testsupport::Bytes FakePeImage(std::size_t size = 1024, bool marked = true) {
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
    if (!marked) return b;
    // Three directory levels (type 16, name 1, language 0x409), the data
    // entry, then the block.
    const testsupport::Bytes version = FakeVersionBlock(
        "VS_VERSION_INFO", "",
        {FakeVersionBlock("StringFileInfo", "",
                          {FakeVersionBlock("040904B0", "",
                                            {FakeVersionBlock("OriginalFilename", "presetup.exe"),
                                             FakeVersionBlock("ProductVersion", "1.1.0")})})});
    testsupport::Bytes rsrc(0x58, 0);
    PutLe(rsrc, 0x0E, 1, 2), PutLe(rsrc, 0x10, 16, 4), PutLe(rsrc, 0x14, 0x80000018u, 4);
    PutLe(rsrc, 0x26, 1, 2), PutLe(rsrc, 0x28, 1, 4), PutLe(rsrc, 0x2C, 0x80000030u, 4);
    PutLe(rsrc, 0x3E, 1, 2), PutLe(rsrc, 0x40, 0x409, 4), PutLe(rsrc, 0x44, 0x48, 4);
    PutLe(rsrc, 0x48, 0x1058, 4), PutLe(rsrc, 0x4C, static_cast<uint32_t>(version.size()), 4);
    rsrc.insert(rsrc.end(), version.begin(), version.end());
    if (0x200 + rsrc.size() > size) throw std::runtime_error("FakePeImage: too small for its VERSIONINFO");
    std::copy(rsrc.begin(), rsrc.end(), b.begin() + 0x200);
    const auto rsrcSize = static_cast<uint32_t>(rsrc.size());
    PutLe(b, 0x46, 1, 2);                                       // NumberOfSections
    PutLe(b, 0x58 + 96 + 2 * 8, 0x1000, 4);                     // the resource directory
    PutLe(b, 0x58 + 96 + 2 * 8 + 4, rsrcSize, 4);
    std::memcpy(&b[0x138], ".rsrc", 5);                         // the section header
    PutLe(b, 0x138 + 8, rsrcSize, 4), PutLe(b, 0x138 + 12, 0x1000, 4);
    PutLe(b, 0x138 + 16, rsrcSize, 4), PutLe(b, 0x138 + 20, 0x200, 4);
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
