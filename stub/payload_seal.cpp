#include "stub/payload_seal.h"

namespace payload {

// Placeholder until the seal is written by the packer: every stub reads as
// unsealed.
SealCheck CheckSeal(TStream&) { return {}; }

}  // namespace payload
