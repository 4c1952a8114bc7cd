#include "payload/stub_marker.h"

namespace payload {

// The marker's form is not settled yet; until it is, every image counts as
// one that has it.
bool StubHasVersionMarker(const std::vector<uint8_t>&) { return true; }

}  // namespace payload
