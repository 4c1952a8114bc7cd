#pragma once
// Stub files for the payload tests: the fixture's files with a tail and a
// seal added as `stowix pack` writes them, and a small Windows program
// image to carry them.

#include <cstring>
#include <vector>

#include "payload/payload_writer.h"
#include "platform/rtl/streams.h"
#include "tests/stub/stub_fixture.h"

namespace stubtest {

// The file (image, texts, blobs, trailer) written again through the
// payload writer: records, padding, a seal of the version, the trailer.
// `pe` as the writer takes it (by default: read from the file).
inline Bytes Sealed(const Bytes& file, int version = 2, const std::vector<payload::TailRecord>& records = {},
                    const payload::PeFields* pe = nullptr) {
    TMemoryStream in(file.data(), file.size());
    const payload::PeFields fields = pe ? *pe : payload::ReadPeFields(in);
    TMemoryStream out;
    payload::PayloadWriter w(out, version, fields);
    for (const auto& r : records) w.AddRecord(r.Tag, r.Bytes);
    w.Write(file.data(), file.size() - payload::kTrailerSize);
    const auto* t = file.data() + file.size() - payload::kTrailerSize;
    w.Finish(payload::Trailer{t[0], t[1], t[2], t[3]});
    return out.Bytes();
}

inline void PutLe(Bytes& b, std::size_t at, uint32_t v, int size) {
    for (int i = 0; i < size; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<uint8_t>(v >> (8 * i));
}

// The headers of a 32-bit Windows program with 16 data directories and the
// rest zeros: e_lfanew 0x40, the optional header at 0x58 (its CheckSum at
// 0x98, the security directory entry at 0xD8).
inline Bytes FakePeImage(std::size_t size = 1024) {
    Bytes b(size, 0);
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
inline Bytes FakeSigned(Bytes file, std::size_t size = 1000) {
    while (file.size() % 8 != 0) file.push_back(0);
    const std::size_t start = file.size();
    for (std::size_t i = 0; i < size; ++i) file.push_back(static_cast<uint8_t>(0x30 + i % 40));
    PutLe(file, kFakePeSecurityAt, static_cast<uint32_t>(start), 4);
    PutLe(file, kFakePeSecurityAt + 4, static_cast<uint32_t>(size), 4);
    PutLe(file, kFakePeCheckSumAt, 0xCAFE, 4);
    return file;
}

}  // namespace stubtest
