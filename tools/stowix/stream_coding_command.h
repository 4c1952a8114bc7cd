// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// What compress and expand share: one stream through the component's
// RunCodec, exactly as an archive entry goes, with key, scrambling, byte sum
// and a progress bar.

#include <cstdint>
#include <string>

#include "archive/stowix_types.h"

namespace stowix {

struct StreamCodingJob {
    TCProcessMode Mode = cpExpand;
    uint8_t Method = 0;
    int32_t Key = 0;
    bool Scramble = false;       // expand: the stored bytes are scrambled
    bool NoLimit = false;        // compress: lift the output allowance
    int Level = 0;               // compress: the method's level, 0 its default
    bool Quiet = false;          // no progress bar
    int32_t DestSize = 0;        // expand: the expanded size
    std::string In, Out;         // empty or "-": standard input / output
};

struct StreamCodingResult {
    int64_t BytesIn = 0;
    int64_t BytesOut = 0;
    int32_t Checksum = 0;        // byte sum of the uncompressed side
};

StreamCodingResult RunStreamCoding(const StreamCodingJob& job);

}  // namespace stowix
