// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// ExpandStream and RunCodec: one entry through its method, with the lock,
// key and checksum rules around it.

#include "archive/method_compressors.h"
#include "archive/method_levels.h"
#include "archive/methods.h"
#include "archive/stowix.h"
#include "codecs/frame/coding_frame.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/summed_copy.h"
#include "platform/rtl/ticks.h"

namespace stowix {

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
            // program that only expands links none of them.
            RunFrame(Dest, Source, SourceSize, cpExpand, Locked == 2, c,
                     [m, DestSize](CodingFrame& f) { m->Expand(f, DestSize); });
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

void TStowix::RunCodec(TStream& Dest, TStream& Source, int32_t SourceSize, int32_t DestSize, uint8_t Method,
                       int32_t& Checksum, TCProcessMode Mode, bool Scramble) {
    const MethodInfo* m = FindMethod(Method);
    if (!m || m->Coding != MethodCoding::Codec) {
        RunFrame(Dest, Source, SourceSize, Mode, Scramble, Checksum, [](CodingFrame&) {});
    } else if (Mode == cpExpand) {
        RunFrame(Dest, Source, SourceSize, Mode, Scramble, Checksum,
                 [m, DestSize](CodingFrame& f) { m->Expand(f, DestSize); });
    } else if (const TLevelCompressor atLevel = FindLevelCompressor(Method); atLevel && CompressionLevel != 0) {
        const int level = CompressionLevel;
        RunFrame(Dest, Source, SourceSize, Mode, Scramble, Checksum,
                 [atLevel, level](CodingFrame& f) { atLevel(f, level); });
    } else {
        const MethodCompressor compress = FindCompressor(Method);
        RunFrame(Dest, Source, SourceSize, Mode, Scramble, Checksum, [compress](CodingFrame& f) { compress(f); });
    }
}

void TStowix::RunFrame(TStream& Dest, TStream& Source, int32_t SourceSize, TCProcessMode Mode, bool Scramble,
                       int32_t& Checksum, const std::function<void(CodingFrame&)>& Codec) {
    CodingFrame::Settings settings;
    settings.Mode = Mode;
    settings.SourceSize = SourceSize;
    settings.Key = Key;
    settings.Scramble = Scramble;
    settings.OutputReserve = OutputReserve;
    settings.NoOutputLimit = NoOutputLimit;
    settings.Progress = OnShowProgress;
    // The frame owns both buffers; they go with it on every way out.
    CodingFrame frame(Source, Dest, std::move(settings));
    Codec(frame);
    Checksum = static_cast<int32_t>(Mode == cpExpand ? frame.OutputSum() : frame.InputSum());
    frame.FlushOutput();
}

}  // namespace stowix
