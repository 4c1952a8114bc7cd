// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/stub_marker.h"

#include <cstdint>
#include <vector>

namespace stowix {
namespace {

// Little-endian fields at an offset; absent when they do not fit.
class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}
    std::optional<uint32_t> U32(uint64_t at) const { return Field(at, 4); }
    std::optional<uint32_t> U16(uint64_t at) const { return Field(at, 2); }
    bool Has(uint64_t at, uint64_t size) const { return at <= data_.size() && size <= data_.size() - at; }
    std::string_view View(uint64_t at, uint64_t size) const {
        return Has(at, size) ? data_.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(size))
                             : std::string_view();
    }
    // An address-sized field: 8 bytes in a 64-bit image, 4 in a 32-bit one.
    std::optional<uint64_t> Address(bool wide, uint64_t at) const {
        if (wide) return U64(at);
        if (const auto v = U32(at)) return uint64_t{*v};
        return std::nullopt;
    }
    std::optional<uint64_t> U64(uint64_t at) const {
        const auto lo = U32(at), hi = U32(at + 4);
        if (!lo || !hi) return std::nullopt;
        return uint64_t{*lo} | (uint64_t{*hi} << 32);
    }

private:
    std::optional<uint32_t> Field(uint64_t at, unsigned size) const {
        if (!Has(at, size)) return std::nullopt;
        uint32_t v = 0;
        for (unsigned i = 0; i < size; ++i)
            v |= uint32_t{static_cast<uint8_t>(data_[static_cast<std::size_t>(at) + i])} << (8 * i);
        return v;
    }
    std::string_view data_;
};

std::optional<StubMarker> FromText(std::string_view text) {
    const auto space = text.rfind(' ');
    if (space == std::string_view::npos || space == 0 || space + 1 == text.size()) return std::nullopt;
    return StubMarker{std::string(text.substr(0, space)), std::string(text.substr(space + 1))};
}

// ---- ELF: the notes of every PT_NOTE segment ----

std::optional<StubMarker> FromNotes(const Bytes& b, uint64_t at, uint64_t size) {
    if (!b.Has(at, size)) return std::nullopt;
    const uint64_t end = at + size;
    // Each note: name size, descriptor size, type, then name and descriptor,
    // each padded to 4 bytes. Sizes are checked against what is left, so the
    // walk ends at the segment's end.
    while (end - at >= 12) {
        const uint64_t nameSize = *b.U32(at), descSize = *b.U32(at + 4), type = *b.U32(at + 8);
        const uint64_t nameAt = at + 12, descAt = nameAt + (nameSize + 3) / 4 * 4;
        if (descAt > end || (descSize + 3) / 4 * 4 > end - descAt) return std::nullopt;
        if (type == 1 && b.View(nameAt, nameSize) == std::string_view("stowix", 7)) {
            std::string_view desc = b.View(descAt, descSize);
            if (const auto nul = desc.find('\0'); nul != std::string_view::npos) desc = desc.substr(0, nul);
            return FromText(desc);
        }
        at = descAt + (descSize + 3) / 4 * 4;
    }
    return std::nullopt;
}

std::optional<StubMarker> FromElf(const Bytes& b) {
    const auto cls = b.View(4, 1), order = b.View(5, 1);
    if (cls.empty() || order != "\x01") return std::nullopt;  // little-endian images only
    const bool wide = cls == "\x02";
    // e_phoff, e_phentsize, e_phnum; each program header: p_type, p_offset, p_filesz.
    const auto phoff = b.Address(wide, wide ? 32 : 28);
    const auto phentsize = b.U16(wide ? 54 : 42), phnum = b.U16(wide ? 56 : 44);
    if (!phoff || !phentsize || !phnum) return std::nullopt;
    for (uint32_t i = 0; i < *phnum; ++i) {
        const uint64_t ph = *phoff + uint64_t{i} * *phentsize;
        if (b.U32(ph) != 4u) continue;  // PT_NOTE
        const auto offset = b.Address(wide, ph + (wide ? 8 : 4));
        const auto size = b.Address(wide, ph + (wide ? 32 : 16));
        if (!offset || !size) continue;
        if (auto m = FromNotes(b, *offset, *size)) return m;
    }
    return std::nullopt;
}

// ---- PE: the VERSIONINFO resource ----

// The file offset of a relative virtual address, through the section table.
struct Section {
    uint32_t VirtualAddress, VirtualSize, RawOffset, RawSize;
};
std::optional<uint64_t> FileOffset(const std::vector<Section>& sections, uint64_t rva) {
    for (const auto& s : sections) {
        const uint64_t span = s.VirtualSize > s.RawSize ? s.RawSize : s.VirtualSize;
        if (rva >= s.VirtualAddress && rva - s.VirtualAddress < span) return s.RawOffset + (rva - s.VirtualAddress);
    }
    return std::nullopt;
}

// A resource directory's first entry with `id` (or its first entry of all
// when id is 0): the offset its entry points to, relative to the resource
// section, and whether that is a directory again.
std::optional<std::pair<uint32_t, bool>> DirectoryEntry(const Bytes& b, uint64_t base, uint32_t dir, uint32_t id) {
    const auto named = b.U16(base + dir + 12), ids = b.U16(base + dir + 14);
    if (!named || !ids) return std::nullopt;
    for (uint32_t i = 0; i < uint32_t{*named} + *ids; ++i) {
        const uint64_t e = base + dir + 16 + 8 * uint64_t{i};
        const auto name = b.U32(e), target = b.U32(e + 4);
        if (!name || !target) return std::nullopt;
        if (id == 0 || *name == id) return std::pair{*target & 0x7FFFFFFFu, (*target & 0x80000000u) != 0};
    }
    return std::nullopt;
}

// A UTF-16 text of ASCII characters as bytes; stops at the first 0.
std::string Narrow(std::string_view utf16) {
    std::string s;
    for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
        const unsigned c = static_cast<uint8_t>(utf16[i]) | (static_cast<uint8_t>(utf16[i + 1]) << 8);
        if (c == 0) break;
        s += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return s;
}

// The String values under a version block: each block is wLength,
// wValueLength, wType, a 0-ended UTF-16 key, padding to 4, the value and its
// padding, then child blocks up to wLength. Depth is bounded: VS_VERSIONINFO,
// StringFileInfo, a string table, the strings.
void CollectStrings(const Bytes& b, uint64_t at, uint64_t end, int depth, std::string& program, std::string& version) {
    while (depth < 4 && end > at && end - at >= 6) {
        const uint32_t length = *b.U16(at), valueLength = *b.U16(at + 2), type = *b.U16(at + 4);
        if (length < 6 || length > end - at) return;
        const uint64_t blockEnd = at + length;
        uint64_t keyEnd = at + 6;
        while (keyEnd + 2 <= blockEnd && b.U16(keyEnd) != 0u) keyEnd += 2;
        const std::string key = Narrow(b.View(at + 6, keyEnd - (at + 6)));
        const uint64_t valueAt = (keyEnd + 2 + 3) / 4 * 4;
        // A text value's length counts UTF-16 units, a binary one's bytes.
        const uint64_t valueBytes = type == 1 ? uint64_t{valueLength} * 2 : valueLength;
        if (valueAt <= blockEnd && valueBytes <= blockEnd - valueAt) {
            if (depth == 3 && type == 1) {
                const std::string value = Narrow(b.View(valueAt, valueBytes));
                if (key == "OriginalFilename") program = value;
                if (key == "ProductVersion") version = value;
            }
            const uint64_t children = (valueAt + valueBytes + 3) / 4 * 4;
            if (depth == 0 || key == "StringFileInfo" || depth == 2)
                CollectStrings(b, children, blockEnd, depth + 1, program, version);
        }
        at = (blockEnd + 3) / 4 * 4;
    }
}

std::optional<StubMarker> FromPe(const Bytes& b) {
    const auto peAt = b.U32(0x3C);
    if (!peAt || b.View(*peAt, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
    const uint64_t coff = *peAt + 4;
    const auto sectionCount = b.U16(coff + 2), optionalSize = b.U16(coff + 16);
    const uint64_t opt = coff + 20;
    const auto magic = b.U16(opt);
    if (!sectionCount || !optionalSize || !magic) return std::nullopt;
    const bool plus = *magic == 0x20B;
    const auto dirCount = b.U32(opt + (plus ? 108 : 92));
    if (!dirCount || *dirCount < 3) return std::nullopt;
    const auto resourceRva = b.U32(opt + (plus ? 112 : 96) + 2 * 8);
    if (!resourceRva || *resourceRva == 0) return std::nullopt;
    std::vector<Section> sections;
    for (uint32_t i = 0; i < *sectionCount; ++i) {
        const uint64_t s = opt + *optionalSize + 40 * uint64_t{i};
        const auto vsize = b.U32(s + 8), vaddr = b.U32(s + 12), rsize = b.U32(s + 16), raw = b.U32(s + 20);
        if (!vsize || !vaddr || !rsize || !raw) return std::nullopt;
        sections.push_back({*vaddr, *vsize, *raw, *rsize});
    }
    const auto base = FileOffset(sections, *resourceRva);
    if (!base) return std::nullopt;
    // Type RT_VERSION (16), then its first name, then its first language.
    auto e = DirectoryEntry(b, *base, 0, 16);
    if (!e || !e->second) return std::nullopt;
    e = DirectoryEntry(b, *base, e->first, 0);
    if (!e || !e->second) return std::nullopt;
    e = DirectoryEntry(b, *base, e->first, 0);
    if (!e || e->second) return std::nullopt;
    const auto dataRva = b.U32(*base + e->first), dataSize = b.U32(*base + e->first + 4);
    if (!dataRva || !dataSize) return std::nullopt;
    const auto data = FileOffset(sections, *dataRva);
    if (!data || !b.Has(*data, *dataSize)) return std::nullopt;
    std::string program, version;
    CollectStrings(b, *data, *data + *dataSize, 0, program, version);
    if (program.empty() || version.empty()) return std::nullopt;
    return StubMarker{program, version};
}

}  // namespace

std::optional<StubMarker> ReadStubMarker(std::string_view image) {
    const Bytes b(image);
    if (image.substr(0, 4) == "\x7f" "ELF") return FromElf(b);
    if (image.substr(0, 2) == "MZ") return FromPe(b);
    return std::nullopt;
}

}  // namespace stowix
