// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The few fields of a Windows program's headers (PE) that a packed stub's
// tail depends on, and the PE checksum.
//
//   0x3C            4  offset of the "PE\0\0" signature (e_lfanew)
//   sig + 4        20  the file header; SizeOfOptionalHeader at +16
//   sig + 24           the optional header: magic 0x10B (PE32) or 0x20B
//                      (PE32+); CheckSum at +64; NumberOfRvaAndSizes at +92
//                      (+108), the data directories behind it at +96 (+112)
//
// Data directory entry 4, the security directory, is the one entry that
// holds a file offset instead of an address: where the certificate table
// (the Authenticode signature) starts, and its size. A signer appends the
// table to the file and rewrites that entry and the CheckSum field.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stowix {

class TStream;

namespace payload {

constexpr int kPeCheckSumSize = 4;
constexpr int kPeSecurityEntrySize = 8;
constexpr uint32_t kPeSecurityDirectory = 4;

struct PeFields {
    bool IsPe = false;
    int64_t CheckSumAt = 0;
    // Data directories that NumberOfRvaAndSizes gives and the optional
    // header and the file hold.
    uint32_t DirectoryCount = 0;
    int64_t SecurityEntryAt = 0;  // valid when HasSecurityEntry()
    uint32_t SecurityStart = 0;
    uint32_t SecuritySize = 0;
    bool HasSecurityEntry() const { return IsPe && DirectoryCount > kPeSecurityDirectory; }
};

// Reads the fields from the start of a file; never raises (a file that is
// no PE, or whose headers do not fit it, gives IsPe false).
PeFields ReadPeFields(TStream& file);

// Removes a certificate table from a whole image held in memory: the
// security directory entry is zeroed and the image cut where the table
// starts. False when there is none; raises Exception for a table that does
// not end the image (no signer writes one).
bool RemoveCertificateTable(std::vector<uint8_t>& image);

// The PE checksum: the file's 16-bit little-endian words summed with the
// carry folded back in, plus the file's length. The caller feeds the whole
// file in order with the CheckSum field's bytes as zeros (which is what
// skipping them means to a sum).
class PeChecksum {
public:
    void Update(const void* data, std::size_t n);
    uint32_t Finish() const;

private:
    uint64_t sum_ = 0;
    uint64_t length_ = 0;
};

}  // namespace payload

}  // namespace stowix
