// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The errors of a coding run. A codec raises these and nothing else: a
// stream that cannot be decoded, an output that would outgrow its
// allowance, and a heap too short for the working state.

#include "platform/rtl/exceptions.h"   // EOutOfMemory

namespace stowix {

// The coded stream holds a code table that describes no valid code.
class ELZHBadDecodeTable : public Exception {
public:
    ELZHBadDecodeTable() : Exception("Bad decode table in archive!") {}
};

// The compressed output reached the allowance of the frame.
class EUnableToCompress : public Exception {
public:
    EUnableToCompress() : Exception("Could not compress data") {}
};

// An expanding codec needed more data than the entry stores: a truncated or
// damaged archive, or sizes that claim more than the data can give.
class ECutShort : public Exception {
public:
    ECutShort() : Exception("Compressed data cut short -- archive may be truncated or damaged") {}
};

}  // namespace stowix
