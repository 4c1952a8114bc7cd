// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tests/support/lha_member.h"

#include <stdexcept>
#include <utility>

namespace stowix {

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
    // The two leading bytes go into h first: g++ 12 takes an insert behind
    // two push_backs for a write past the vector's end (-Warray-bounds).
    h.insert(h.begin(), {static_cast<uint8_t>(h.size()), sum});
    Bytes file = std::move(h);
    file.insert(file.end(), raw.begin(), raw.end());
    file.push_back(0x00);  // end of archive
    return file;
}

namespace {

class HeaderCursor {
public:
    HeaderCursor(const Bytes& file, std::size_t at) : file_(file), at_(at) {}
    void Need(std::size_t n, std::size_t from) const {
        if (from > file_.size() || file_.size() - from < n) throw std::runtime_error("LHA header cut short");
    }
    uint8_t U8(std::size_t off) const {
        Need(1, at_ + off);
        return file_[at_ + off];
    }
    uint16_t U16(std::size_t off) const { return static_cast<uint16_t>(U8(off) | (U8(off + 1) << 8)); }
    uint32_t U32(std::size_t off) const { return U16(off) | (static_cast<uint32_t>(U16(off + 2)) << 16); }
    std::string Text(std::size_t off, std::size_t n) const {
        Need(n, at_ + off);
        return std::string(file_.begin() + static_cast<std::ptrdiff_t>(at_ + off),
                           file_.begin() + static_cast<std::ptrdiff_t>(at_ + off + n));
    }

private:
    const Bytes& file_;
    std::size_t at_;
};

// Directory parts of LHA names are separated by 0xFF (extended headers) or
// '\\' (level-0 names).
std::string JoinedPath(std::string s) {
    for (char& ch : s)
        if (static_cast<uint8_t>(ch) == 0xFF || ch == '\\') ch = '/';
    return s;
}

// Walks the extended headers that begin with the size field at `off`
// (relative to the member), filling in the name; returns the bytes they
// take.
std::size_t ReadExtendedHeaders(const HeaderCursor& h, std::size_t off, LhaMember& m) {
    std::size_t total = 0;
    std::string dir;
    std::string name = m.Name;
    for (uint16_t size = h.U16(off); size != 0; size = h.U16(off)) {
        if (size < 3) throw std::runtime_error("LHA extended header too small");
        off += 2;
        uint8_t type = h.U8(off);
        std::string data = h.Text(off + 1, size - 3u);
        if (type == 0x01) name = data;
        if (type == 0x02) dir = JoinedPath(data);
        off += size - 2u;
        total += size;
    }
    if (!dir.empty() && dir.back() != '/') dir += '/';
    m.Name = dir + name;
    return total;
}

}  // namespace

std::vector<LhaMember> UnwrapLhaFile(const Bytes& file) {
    std::vector<LhaMember> members;
    std::size_t at = 0;
    while (at < file.size() && file[at] != 0) {
        HeaderCursor h(file, at);
        LhaMember m;
        m.Method = h.Text(2, 5);
        if (m.Method.size() != 5 || m.Method[0] != '-' || m.Method[4] != '-')
            throw std::runtime_error("not an LHA member header");
        uint32_t packed = h.U32(7);
        m.OriginalSize = h.U32(11);
        m.HeaderLevel = h.U8(20);
        std::size_t dataAt = 0;
        switch (m.HeaderLevel) {
        case 0:
        case 1: {
            std::size_t base = 2u + h.U8(0);
            uint8_t nameLen = h.U8(21);
            m.Name = JoinedPath(h.Text(22, nameLen));
            m.Crc = h.U16(22u + nameLen);
            dataAt = base;
            if (m.HeaderLevel == 1) {
                // The packed size counts the extended headers too; the size
                // of the first one closes the base header.
                std::size_t ext = ReadExtendedHeaders(h, base - 2, m);
                if (ext > packed) throw std::runtime_error("LHA extended headers longer than the member");
                packed -= static_cast<uint32_t>(ext);
                dataAt = base + ext;
            }
            break;
        }
        case 2:
            m.Crc = h.U16(21);
            ReadExtendedHeaders(h, 24, m);
            dataAt = h.U16(0);
            break;
        default:
            throw std::runtime_error("LHA header level " + std::to_string(m.HeaderLevel) + " not handled");
        }
        h.Need(packed, at + dataAt);
        auto from = file.begin() + static_cast<std::ptrdiff_t>(at + dataAt);
        m.Raw.assign(from, from + packed);
        at += dataAt + packed;
        members.push_back(std::move(m));
    }
    return members;
}

}  // namespace testsupport

}  // namespace stowix
