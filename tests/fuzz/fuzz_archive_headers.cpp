// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Archive and entry header readers on arbitrary bytes: every outcome is a
// header, a quiet end or one of the component's exceptions.

#include <cstddef>
#include <cstdint>

#include "archive/stowix.h"
#include "platform/rtl/streams.h"

using namespace stowix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream s(data, size);
    TStowix c;
    if (size > 0 && (data[0] & 1)) c.OnRecognize = [](const ShortString&, bool& ok) { ok = true; };
    try {
        TArchiveHeader h;
        ShortString id;
        c.ReadArchiveHeader(s, h, id);
        TEntryHeader e;
        ShortString name;
        while (c.ReadEntryHeader(s, e, name)) {
            if (name.size() > 255) __builtin_trap();
            if (e.CompressedSize > 0) s.Seek(e.CompressedSize, TSeekOrigin::soCurrent);
        }
    } catch (const Exception&) {
    }
    return 0;
}
