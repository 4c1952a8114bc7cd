// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// One coding run of a method's codec, apart from any component: the frame
// set up from the settings, the codec of the method's row over it, the
// output flushed. The component's ExpandStream and RunCodec and the archive
// writer all code through these.

#include <cstdint>

#include "archive/methods.h"
#include "codecs/frame/coding_frame.h"

namespace stowix {

class TStream;

// Each returns the run's byte sum: of the output when expanding, of the
// input when compressing; a row that is not a codec's codes nothing (the
// sum is then 0). The settings' mode is set by the function. They are two,
// so that a program that only expands links none of the compressors.
//
// destSize: the expanded size the expander stops at.
int32_t ExpandWithMethod(const MethodInfo& method, TStream& dest, TStream& source, int32_t destSize,
                         CodingFrame::Settings settings);
// level: the compression level of a method that has levels
// (method_levels.h), 0 for its default.
int32_t CompressWithMethod(const MethodInfo& method, TStream& dest, TStream& source, CodingFrame::Settings settings,
                           int level = 0);

}  // namespace stowix
