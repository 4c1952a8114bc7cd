#include "archive/stowix.h"   // along
#include "payload/payload_layout.h"   // along
#include "stub/form1.h"   // against: the tool never includes the stub
#include "payload/missing.h"   // against: no such file

namespace stowix {

}  // namespace stowix
