// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// One coding run on a bare frame, as the component runs a codec: the frame
// over the two streams, the codec, the byte sum of the plain side (the
// output of an expansion, the input of a compression), then the flush. With
// it the tests of the frame and of each codec need the frame and that codec
// only, not the component.

#include <cstdint>
#include <functional>
#include <utility>

#include "codecs/frame/coding_frame.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace frametest {

using testsupport::Bytes;
using Codec = std::function<void(CodingFrame&)>;

// The settings of one run, as the component would pass them.
struct FrameRun {
    TCProcessMode Mode = cpExpand;
    int32_t Key = 0;
    bool Scramble = false;
    int32_t OutputReserve = 0;
    bool NoOutputLimit = false;
    TShowProgressEvent Progress;
};

// Codes sourceSize bytes of source into dest; returns the byte sum.
inline int32_t RunOnFrame(TStream& dest, TStream& source, int32_t sourceSize, const FrameRun& run,
                          const Codec& codec) {
    CodingFrame::Settings s;
    s.Mode = run.Mode;
    s.SourceSize = sourceSize;
    s.Key = run.Key;
    s.Scramble = run.Scramble;
    s.OutputReserve = run.OutputReserve;
    s.NoOutputLimit = run.NoOutputLimit;
    s.Progress = run.Progress;
    CodingFrame frame(source, dest, std::move(s));
    codec(frame);
    const uint32_t sum = run.Mode == cpExpand ? frame.OutputSum() : frame.InputSum();
    frame.FlushOutput();
    return static_cast<int32_t>(sum);
}

// The whole of in through one run; the byte sum goes to *checksum if given.
inline Bytes CodeBytes(const Bytes& in, const FrameRun& run, const Codec& codec, int32_t* checksum = nullptr) {
    TMemoryStream src(in);
    TMemoryStream dst;
    const int32_t sum = RunOnFrame(dst, src, static_cast<int32_t>(in.size()), run, codec);
    if (checksum) *checksum = sum;
    return dst.Bytes();
}

}  // namespace frametest

}  // namespace stowix
