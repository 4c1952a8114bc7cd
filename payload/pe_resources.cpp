// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/pe_resources.h"

#include <utility>
#include <vector>

#include "payload/le_fields.h"

namespace stowix {

namespace payload {
namespace {

struct Section {
    uint32_t VirtualAddress, VirtualSize, RawOffset, RawSize;
};

// The optional header and the section table, as far as they fit.
struct Headers {
    uint64_t Optional = 0;
    bool Plus = false;  // PE32+
    std::vector<Section> Sections;
};

std::optional<Headers> ReadHeaders(const LeFields& b) {
    const auto peAt = b.U32(0x3C);
    if (b.View(0, 2) != "MZ" || !peAt || b.View(*peAt, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
    const uint64_t coff = uint64_t{*peAt} + 4;
    const auto sectionCount = b.U16(coff + 2), optionalSize = b.U16(coff + 16);
    Headers h;
    h.Optional = coff + 20;
    const auto magic = b.U16(h.Optional);
    if (!sectionCount || !optionalSize || !magic) return std::nullopt;
    h.Plus = *magic == 0x20B;
    for (uint32_t i = 0; i < *sectionCount; ++i) {
        const uint64_t s = h.Optional + *optionalSize + 40 * uint64_t{i};
        const auto vsize = b.U32(s + 8), vaddr = b.U32(s + 12), rsize = b.U32(s + 16), raw = b.U32(s + 20);
        if (!vsize || !vaddr || !rsize || !raw) return std::nullopt;
        h.Sections.push_back({*vaddr, *vsize, *raw, *rsize});
    }
    return h;
}

// The file offset of a relative virtual address, through the section table.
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
std::optional<std::pair<uint32_t, bool>> DirectoryEntry(const LeFields& b, uint64_t base, uint32_t dir, uint32_t id) {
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

}  // namespace

std::optional<PeResourceSpan> FindPeResource(std::string_view image, uint32_t type) {
    const LeFields b(image);
    const auto h = ReadHeaders(b);
    if (!h) return std::nullopt;
    const auto dirCount = b.U32(h->Optional + (h->Plus ? 108 : 92));
    if (!dirCount || *dirCount < 3) return std::nullopt;
    const auto resourceRva = b.U32(h->Optional + (h->Plus ? 112 : 96) + 2 * 8);
    if (!resourceRva || *resourceRva == 0) return std::nullopt;
    const auto base = FileOffset(h->Sections, *resourceRva);
    if (!base) return std::nullopt;
    // The type, then its first name, then its first language. Each level
    // must be what the next step expects, so a loop of directories that
    // point at each other ends after three steps.
    auto e = DirectoryEntry(b, *base, 0, type);
    if (!e || !e->second) return std::nullopt;
    e = DirectoryEntry(b, *base, e->first, 0);
    if (!e || !e->second) return std::nullopt;
    e = DirectoryEntry(b, *base, e->first, 0);
    if (!e || e->second) return std::nullopt;
    const auto dataRva = b.U32(*base + e->first), dataSize = b.U32(*base + e->first + 4);
    if (!dataRva || !dataSize) return std::nullopt;
    const auto data = FileOffset(h->Sections, *dataRva);
    if (!data || !b.Has(*data, *dataSize)) return std::nullopt;
    return PeResourceSpan{*data, *dataSize};
}

std::optional<uint16_t> PeSubsystem(std::string_view image) {
    const LeFields b(image);
    const auto h = ReadHeaders(b);
    if (!h) return std::nullopt;
    const auto subsystem = b.U16(h->Optional + 68);
    if (!subsystem) return std::nullopt;
    return static_cast<uint16_t>(*subsystem);
}

}  // namespace payload

}  // namespace stowix
