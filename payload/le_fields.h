// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Little-endian fields of an image held in memory, at 64-bit offsets that
// may lie anywhere: a field that does not fit gives nothing, so a reader of
// headers from outside never reads out of bounds.

#include <cstdint>
#include <optional>
#include <string_view>

namespace stowix {

namespace payload {

class LeFields {
public:
    explicit LeFields(std::string_view data) : data_(data) {}
    std::optional<uint32_t> U32(uint64_t at) const { return Field(at, 4); }
    std::optional<uint32_t> U16(uint64_t at) const { return Field(at, 2); }
    std::optional<uint64_t> U64(uint64_t at) const {
        const auto lo = U32(at), hi = U32(at + 4);
        if (!lo || !hi) return std::nullopt;
        return uint64_t{*lo} | (uint64_t{*hi} << 32);
    }
    // An address-sized field: 8 bytes in a 64-bit image, 4 in a 32-bit one.
    std::optional<uint64_t> Address(bool wide, uint64_t at) const {
        if (wide) return U64(at);
        if (const auto v = U32(at)) return uint64_t{*v};
        return std::nullopt;
    }
    bool Has(uint64_t at, uint64_t size) const { return at <= data_.size() && size <= data_.size() - at; }
    std::string_view View(uint64_t at, uint64_t size) const {
        return Has(at, size) ? data_.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(size))
                             : std::string_view();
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

}  // namespace payload

}  // namespace stowix
