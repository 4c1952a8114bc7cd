#include "tests/support/lha_member.h"

#include <stdexcept>

namespace testsupport {

uint16_t Crc16(const Bytes& data) {
    uint16_t crc = 0;
    for (uint8_t b : data) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

namespace {
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

Bytes WrapLhaMember(const std::string& method, const Bytes& raw, const Bytes& original, const std::string& name,
                    uint32_t dosDateTime) {
    if (method.size() != 5) throw std::invalid_argument("an LHA method id has five characters");
    if (name.size() > 200) throw std::invalid_argument("member name too long");
    // Level 0: size byte, checksum byte, then the header proper.
    Bytes h;
    h.insert(h.end(), method.begin(), method.end());
    Put32(h, static_cast<uint32_t>(raw.size()));
    Put32(h, static_cast<uint32_t>(original.size()));
    Put32(h, dosDateTime);
    h.push_back(0x20);  // attribute: archive
    h.push_back(0x00);  // header level
    h.push_back(static_cast<uint8_t>(name.size()));
    h.insert(h.end(), name.begin(), name.end());
    uint16_t crc = Crc16(original);
    h.push_back(static_cast<uint8_t>(crc));
    h.push_back(static_cast<uint8_t>(crc >> 8));

    uint8_t sum = 0;
    for (uint8_t b : h) sum = static_cast<uint8_t>(sum + b);
    Bytes file;
    file.push_back(static_cast<uint8_t>(h.size()));
    file.push_back(sum);
    file.insert(file.end(), h.begin(), h.end());
    file.insert(file.end(), raw.begin(), raw.end());
    file.push_back(0x00);  // end of archive
    return file;
}

}  // namespace testsupport
