#pragma once
// One coding run of a method's codec, apart from any component: the frame
// set up from the settings, the codec of the method's row over it, the
// output flushed. The component's RunCodec and the archive writer both code
// through it.

#include <cstdint>

#include "archive/methods.h"
#include "codecs/frame/coding_frame.h"

namespace stowix {

class TStream;

// Returns the run's byte sum: of the output when expanding, of the input
// when compressing. A row that is not a codec's codes nothing (the sum is
// then 0). destSize is the expanded size the expander stops at.
int32_t CodeWithMethod(const MethodInfo& method, TStream& dest, TStream& source, int32_t destSize,
                       CodingFrame::Settings settings);

}  // namespace stowix
