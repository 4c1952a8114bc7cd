// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A list of short strings with count, item access, append, clear and copy.

#include <cstddef>
#include <vector>

#include "platform/rtl/short_string.h"

namespace stowix {

class TStringList {
public:
    std::size_t Count() const { return items_.size(); }
    const ShortString& operator[](std::size_t i) const { return items_.at(i); }
    ShortString& operator[](std::size_t i) { return items_.at(i); }
    void Add(ShortString s) { items_.push_back(std::move(s)); }
    void Clear() { items_.clear(); }
    void Assign(const TStringList& other) { items_ = other.items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<ShortString> items_;
};

}  // namespace stowix
