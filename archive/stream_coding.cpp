// ExpandStream and RunCodec: one entry through its method, with the lock,
// key and checksum rules around it.

#include "archive/method_compressors.h"
#include "archive/methods.h"
#include "archive/stowix.h"
#include "codecs/frame/coding_frame.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/summed_copy.h"
#include "platform/rtl/ticks.h"

namespace stowix {

namespace {
CodingFrame::Settings FrameSettings(const TStowix& c, int32_t SourceSize, TCProcessMode Mode, bool Scramble) {
    CodingFrame::Settings settings;
    settings.Mode = Mode;
    settings.SourceSize = SourceSize;
    settings.Key = c.Key;
    settings.Scramble = Scramble;
    settings.OutputReserve = c.OutputReserve;
    settings.NoOutputLimit = c.NoOutputLimit;
    settings.Progress = c.OnShowProgress;
    return settings;
}

// Expanding does not pass through RunCodec, which also compresses: a
// program that only expands then links no compressor.
void RunExpander(const TStowix& c, TStream& Dest, TStream& Source, int32_t SourceSize, int32_t DestSize,
                 const MethodInfo& m, int32_t& Checksum, bool Scramble) {
    // The frame owns both buffers; they go with it on every way out.
    CodingFrame frame(Source, Dest, FrameSettings(c, SourceSize, cpExpand, Scramble));
    m.Expand(frame, DestSize);
    Checksum = static_cast<int32_t>(frame.OutputSum());
    frame.FlushOutput();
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
            RunExpander(*this, Dest, Source, SourceSize, DestSize, *m, c, Locked == 2);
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
    if (Mode == cpExpand && m && m->Coding == MethodCoding::Codec) {
        RunExpander(*this, Dest, Source, SourceSize, DestSize, *m, Checksum, Scramble);
        return;
    }
    CodingFrame frame(Source, Dest, FrameSettings(*this, SourceSize, Mode, Scramble));
    const bool expand = Mode == cpExpand;
    if (!expand && m && m->Coding == MethodCoding::Codec) FindCompressor(Method)(frame);
    Checksum = static_cast<int32_t>(expand ? frame.OutputSum() : frame.InputSum());
    frame.FlushOutput();
}

}  // namespace stowix
