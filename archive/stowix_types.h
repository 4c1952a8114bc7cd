// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Enumerations, constants and event types of the archive component, kept
// apart from the class so that readers and the tool can use them without it.
// The direction of a run and the progress event belong to the coding frame.

#include <cstdint>
#include <functional>

#include "codecs/frame/coding_types.h"   // TCProcessMode, TShowProgressEvent
#include "platform/rtl/short_string.h"

namespace stowix {

class TStream;

// Archive types; the multi-file archive is the only one there is.
constexpr uint8_t caMulti = 1;

// Method numbers; archive/methods.h has a row for each.
constexpr uint8_t MethodStored = 0;
constexpr uint8_t MethodRLE = 1;
constexpr uint8_t MethodLZH = 2;
constexpr uint8_t MethodCustom = 3;
constexpr uint8_t MethodLH5 = 4;

using TStowixEvent = std::function<void(TStream& dest, TStream& source, ShortString& CompressID,
                                        int32_t& Outputsize, int32_t& checksum)>;
using TExpandEvent = std::function<void(TStream& dest, TStream& source, int32_t Sourcesize, int32_t Destsize,
                                        const ShortString& CompressID, int32_t& checksum)>;
using TRecognizeEvent = std::function<void(const ShortString& CompressID, bool& recognized)>;
// filepath is the host path of the entry's file, of any length.
using TFilenameCheckEvent = std::function<void(std::string& filepath, TCProcessMode mode)>;

}  // namespace stowix
