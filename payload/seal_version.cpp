// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "payload/seal_version.h"

#include <string_view>

#include "payload/stub_marker.h"

namespace stowix {

namespace payload {

int SealVersionForStub(const std::vector<uint8_t>& image) {
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    return ReadStubMarker(bytes) ? 2 : 1;
}

}  // namespace payload

}  // namespace stowix
