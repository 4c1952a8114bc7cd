// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The component base class: a name and a tag. Hosts own components by value
// or through unique_ptr; nothing here owns anything else.

#include <cstdint>

#include "platform/rtl/short_string.h"

namespace stowix {

class TComponent {
public:
    TComponent() = default;
    virtual ~TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    ShortString Name;
    int32_t Tag = 0;
};

}  // namespace stowix
