// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The table of methods: every method the component knows, one row each, in
// the order of their numbers. The archive header, the coding run and the
// command-line tool look a method up here; nothing else lists them. The rows
// hold what expanding needs; the compressors are in method_compressors.h,
// so that a program that only expands (the setup stub) links none of them.

#include <array>
#include <cstdint>

#include "archive/stowix_types.h"
#include "codecs/lh5/lh5.h"
#include "codecs/lzh/lzh.h"
#include "codecs/rle/rle_codec.h"

namespace stowix {

class CodingFrame;

// Who codes the bytes of a method.
enum class MethodCoding : uint8_t {
    Stored,   // nobody: they are copied as they are
    Codec,    // a codec of this library, through the coding frame
    Host,     // the host, through the OnCompress and OnExpand events
};

struct MethodInfo {
    uint8_t Number;
    const char* ID;            // the three letters an archive header carries
    const char* ToolName;      // the name the command-line tool gives it
    MethodCoding Coding;
    bool ExpandsToSize;        // the expander stops at the expanded size, so it must be told
    void (*Expand)(CodingFrame& f, int32_t DestSize);   // Codec rows only
};

inline constexpr std::array<MethodInfo, 5> Methods = {{
    {MethodStored, "NON", "none", MethodCoding::Stored, false, nullptr},
    {MethodRLE, "RLE", "rle", MethodCoding::Codec, false, [](CodingFrame& f, int32_t) { RleExpand(f); }},
    {MethodLZH, "LZH", "lzh", MethodCoding::Codec, true, LZHExpand},
    {MethodCustom, "CUS", "custom", MethodCoding::Host, false, nullptr},
    {MethodLH5, "LH5", "lh5", MethodCoding::Codec, true, LH5Expand},
}};

// The row of a method number; null for a number no method has.
constexpr const MethodInfo* FindMethod(uint8_t Number) {
    return Number < Methods.size() ? &Methods[Number] : nullptr;
}

// Row i is method i.
static_assert([] {
    for (std::size_t i = 0; i < Methods.size(); ++i)
        if (Methods[i].Number != i) return false;
    return true;
}());

}  // namespace stowix
