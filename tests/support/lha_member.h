#pragma once
// Minimal LHA container support for interoperation tests: a raw coded
// stream wrapped as the one member of an LHA file, so that other LHA tools
// can be asked to decode it.

#include <cstdint>
#include <string>

#include "tests/support/test_support.h"

namespace testsupport {

// CRC-16 as LHA files carry it (polynomial 0x8005, reflected, start 0).
uint16_t Crc16(const Bytes& data);

// An LHA file with one member: a level-0 header for method ("-lh1-",
// "-lh5-", ...), the raw coded stream, and the end-of-archive byte. The
// header records original's size and CRC-16; dosDateTime is the packed DOS
// time stamp of the member.
Bytes WrapLhaMember(const std::string& method, const Bytes& raw, const Bytes& original,
                    const std::string& name = "data.bin", uint32_t dosDateTime = 0x5A210000);

}  // namespace testsupport
