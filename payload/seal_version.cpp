#include "payload/seal_version.h"

namespace stowix {

namespace payload {

// The marker's reader is not in this tree yet; until it is, every image
// counts as one that carries a marker.
int SealVersionForStub(const std::vector<uint8_t>&) { return 2; }

}  // namespace payload

}  // namespace stowix
