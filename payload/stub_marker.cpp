// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/stub_marker.h"

#include <cstdint>

#include "payload/le_fields.h"
#include "payload/pe_resources.h"

namespace stowix {
namespace {

using payload::LeFields;

std::optional<StubMarker> FromText(std::string_view text) {
    const auto space = text.rfind(' ');
    if (space == std::string_view::npos || space == 0 || space + 1 == text.size()) return std::nullopt;
    return StubMarker{std::string(text.substr(0, space)), std::string(text.substr(space + 1))};
}

// ---- ELF: the notes of every PT_NOTE segment ----

std::optional<StubMarker> FromNotes(const LeFields& b, uint64_t at, uint64_t size) {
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

std::optional<StubMarker> FromElf(const LeFields& b) {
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
void CollectStrings(const LeFields& b, uint64_t at, uint64_t end, int depth, std::string& program, std::string& version) {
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

std::optional<StubMarker> FromPe(std::string_view image) {
    const auto version = payload::FindPeResource(image, payload::kPeResourceVersion);
    if (!version) return std::nullopt;
    std::string program, version_;
    CollectStrings(LeFields(image), version->At, version->At + version->Size, 0, program, version_);
    if (program.empty() || version_.empty()) return std::nullopt;
    return StubMarker{program, version_};
}

}  // namespace

std::optional<StubMarker> ReadStubMarker(std::string_view image) {
    if (image.substr(0, 4) == "\x7f" "ELF") return FromElf(LeFields(image));
    if (image.substr(0, 2) == "MZ") return FromPe(image);
    return std::nullopt;
}

}  // namespace stowix
