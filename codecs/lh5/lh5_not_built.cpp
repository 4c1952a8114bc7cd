/*
 * Satisfies callers in a program without LH5: both directions throw at once, leaving the frame
 * untouched.
 */
#include "codecs/lh5/lh5.h"
#include "platform/rtl/exceptions.h"

void LH5Expand(CodingFrame&, int32_t) { throw Exception("The LH5 method is not built into this program"); }
void LH5Compress(CodingFrame&) { throw Exception("The LH5 method is not built into this program"); }
