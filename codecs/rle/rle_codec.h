// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Method 1, run-length coding. A byte other than 0x94 stands for itself;
// 0x94 0x00 is one 0x94; 0x94 n (n from 3 to 255) adds n - 1 copies of the
// byte of the preceding one-byte code. The state lives for one run.

#include <cstdint>

namespace stowix {

class CodingFrame;

constexpr uint8_t RleEscape = 0x94;

// The run-length working state of one run. RleLast is the byte of the
// preceding one-byte code in both directions; the other three belong to
// the compressor.
struct RleState {
    bool RleFirst = true;
    bool RleInRun = false;
    uint8_t RleLast = 0;
    uint16_t RleCount = 0;
};

void RleCompress(CodingFrame& f);
void RleExpand(CodingFrame& f);
void PutRun(CodingFrame& f, uint16_t Count, uint8_t Value);

}  // namespace stowix
