// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Which seal a stub image reads. Stubs from 1.1.0 on carry a version marker
// and read the tail of records, padding and the version 2 seal; an older
// one knows only the version 1 seal, so `stowix pack` gives it that seal
// and nothing else (and no licence).

#include <cstdint>
#include <vector>

namespace stowix {

namespace payload {

// 2 for an image with a version marker, 1 for one without.
int SealVersionForStub(const std::vector<uint8_t>& image);

}  // namespace payload

}  // namespace stowix
