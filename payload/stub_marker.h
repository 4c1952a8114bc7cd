#pragma once
// Whether a stub image was built from 1.1.0 on, when images began to carry
// a version marker: only those stubs read the tail of records, padding and
// the version 2 seal. An older one knows only the version 1 seal, so
// `stowix pack` gives it that seal and nothing else.

#include <cstdint>
#include <vector>

namespace payload {

bool StubHasVersionMarker(const std::vector<uint8_t>& image);

}  // namespace payload
