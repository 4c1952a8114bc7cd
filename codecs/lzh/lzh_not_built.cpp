/*
 * Both LZH entry points throw at once, leaving the coding frame untouched.
 */
#include "codecs/lzh/lzh.h"
#include "platform/rtl/exceptions.h"

void LZHExpand(CodingFrame&, int32_t) { throw Exception("The LZH method is not built into this program"); }
void LZHCompress(CodingFrame&) { throw Exception("The LZH method is not built into this program"); }
