// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Minimal LHA container support for interoperation tests: a raw coded
// stream wrapped as the one member of an LHA file, so that other LHA tools
// can be asked to decode it.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace stowix {

namespace testsupport {

// CRC-16 as LHA files carry it (polynomial 0x8005, reflected, start 0).
uint16_t Crc16(const Bytes& data);

// An LHA file with one member: a level-0 header for method ("-lh1-",
// "-lh5-", ...), the raw coded stream, and the end-of-archive byte. The
// header records original's size and CRC-16; dosDateTime is the packed DOS
// time stamp of the member.
Bytes WrapLhaMember(const std::string& method, const Bytes& raw, const Bytes& original,
                    const std::string& name = "data.bin", uint32_t dosDateTime = 0x5A210000);

// One member of an LHA file as UnwrapLhaFile finds it.
struct LhaMember {
    std::string Method;      // "-lh5-", "-lh0-", ...
    std::string Name;        // with a directory part joined by '/', if any
    Bytes Raw;               // the coded stream, exactly the member's packed bytes
    uint32_t OriginalSize = 0;
    uint16_t Crc = 0;        // CRC-16 of the original data
    int HeaderLevel = 0;
};

// The members of an LHA file with headers of level 0, 1 or 2, up to the
// end-of-archive byte (or the end of the file). Throws std::runtime_error
// for a header that is cut short or inconsistent.
std::vector<LhaMember> UnwrapLhaFile(const Bytes& file);

}  // namespace testsupport

}  // namespace stowix
