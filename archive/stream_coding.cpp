// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// ExpandStream and RunCodec: one entry through its method, with the lock,
// key and checksum rules around it.

#include "archive/method_coding.h"
#include "archive/method_compressors.h"
#include "archive/method_levels.h"
#include "archive/methods.h"
#include "archive/stowix.h"
#include "codecs/frame/coding_frame.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/summed_copy.h"
#include "platform/rtl/ticks.h"

namespace stowix {

namespace {
// A coding frame's settings from the component's.
CodingFrame::Settings FrameSettings(const TStowix& c, TCProcessMode mode, int32_t sourceSize, bool scramble) {
    CodingFrame::Settings settings;
    settings.Mode = mode;
    settings.SourceSize = sourceSize;
    settings.Key = c.Key;
    settings.Scramble = scramble;
    settings.OutputReserve = c.OutputReserve;
    settings.NoOutputLimit = c.NoOutputLimit;
    settings.Progress = c.OnShowProgress;
    return settings;
}
}  // namespace

void TStowix::ExpandStream(TStream& Dest, TStream& Source, int32_t SourceSize, int32_t DestSize, int32_t Checksum,
                           uint8_t Method, const ShortString& CompressID, int32_t Locked) {
    if (Method != MethodStored && Locked > 0 && Key == 0) throw EInvalidKey();
    int32_t c = 0;
    ElapsedTicks = static_cast<int32_t>(GetTickCount());
    // A number no method has expands nothing; the checksum then decides.
    const MethodInfo* m = FindMethod(Method);
    if (m && m->Coding == MethodCoding::Stored) {
        if (SourceSize > 0) {
            if (CheckStoredSums)
                c = CopySummed(Dest, Source, SourceSize);
            else
                Dest.CopyFrom(Source, SourceSize);
        }
    } else if (m && m->Coding == MethodCoding::Codec) {
        try {
            // Not through RunCodec, which reaches every compressor: a
            // program that only expands links none of the level ones.
            c = ExpandWithMethod(*m, Dest, Source, DestSize, FrameSettings(*this, cpExpand, SourceSize, Locked == 2));
        } catch (const ELZHBadDecodeTable&) {
            if (Locked > 0) throw EInvalidKey();
            throw;
        } catch (const ECutShort&) {
            // Data unscrambled with the wrong key decode to noise, which may
            // run out early: for a locked entry the key is the likelier fault.
            if (Locked > 0) throw EInvalidKey();
            throw;
        }
    } else if (m && m->Coding == MethodCoding::Host) {
        if (OnExpand) OnExpand(Dest, Source, SourceSize, DestSize, CompressID, c);
    }
    ElapsedTicks = static_cast<int32_t>(GetTickCount() - static_cast<uint32_t>(ElapsedTicks));
    // Stored entries have no checksum or lock test unless the host asks
    // for the sum (a stored entry is never scrambled either way).
    if (Method == MethodStored && !CheckStoredSums) return;
    if (c == Checksum) return;
    if (Locked > 0) {
        if (static_cast<int32_t>(static_cast<uint32_t>(c) + static_cast<uint32_t>(Key)) == Checksum) return;
        throw EInvalidKey();
    }
    throw EBadChecksum();
}

namespace {
// One run of codec on a frame over the two streams; the byte sum of the
// plain side.
template <class Codec>
int32_t RunOnFrame(TStream& dest, TStream& source, CodingFrame::Settings settings, Codec codec) {
    const bool expand = settings.Mode == cpExpand;
    // The frame owns both buffers; they go with it on every way out.
    CodingFrame frame(source, dest, std::move(settings));
    codec(frame);
    const auto sum = static_cast<int32_t>(expand ? frame.OutputSum() : frame.InputSum());
    frame.FlushOutput();
    return sum;
}
}  // namespace

int32_t ExpandWithMethod(const MethodInfo& method, TStream& dest, TStream& source, int32_t destSize,
                         CodingFrame::Settings settings) {
    settings.Mode = cpExpand;
    return RunOnFrame(dest, source, std::move(settings), [&](CodingFrame& f) {
        if (method.Coding == MethodCoding::Codec) method.Expand(f, destSize);
    });
}

int32_t CompressWithMethod(const MethodInfo& method, TStream& dest, TStream& source, CodingFrame::Settings settings,
                           int level) {
    settings.Mode = cpCompress;
    return RunOnFrame(dest, source, std::move(settings), [&](CodingFrame& f) {
        if (method.Coding != MethodCoding::Codec) return;
        if (const TLevelCompressor atLevel = FindLevelCompressor(method.Number); atLevel && level != 0)
            atLevel(f, level);
        else if (const MethodCompressor compress = FindCompressor(method.Number))
            compress(f);
    });
}

void TStowix::RunCodec(TStream& Dest, TStream& Source, int32_t SourceSize, int32_t DestSize, uint8_t Method,
                       int32_t& Checksum, TCProcessMode Mode, bool Scramble) {
    // A number no method has codes nothing, as a row that is no codec's.
    static constexpr MethodInfo Nothing{0, "", "", MethodCoding::Stored, false, nullptr};
    const MethodInfo* m = FindMethod(Method);
    const MethodInfo& row = m ? *m : Nothing;
    Checksum = Mode == cpExpand
                   ? ExpandWithMethod(row, Dest, Source, DestSize, FrameSettings(*this, Mode, SourceSize, Scramble))
                   : CompressWithMethod(row, Dest, Source, FrameSettings(*this, Mode, SourceSize, Scramble), CompressionLevel);
}

}  // namespace stowix
