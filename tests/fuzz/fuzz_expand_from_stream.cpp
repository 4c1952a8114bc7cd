// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The whole driver on arbitrary archives: headers, names, skips, folders,
// file creation, the codecs, checks, dates and attributes, writing into a
// scratch folder that is emptied after every input. Every outcome is a set
// of files below that folder or one of the component's or platform's
// exceptions; nothing may land outside it.
//
// An archive whose entries claim more than fits a scratch folder is walked
// entry by entry instead, each one expanded into a null stream. An entry
// may decode to far more than its stored bytes only while its codes are
// really there (a stream that runs dry ends with ECutShort), so such inputs
// stay quick; a sink that counts the time stops the rare legitimate bomb
// after a second, so that the fuzzer's own timeout is left for hangs.

#include <stdlib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "archive/stowix.h"
#include "platform/rtl/streams.h"

using namespace stowix;

namespace fs = std::filesystem;

namespace {
// Entries that claim more than this are not written to disk: a fuzzer
// should not fill one to learn nothing new. The whole input may claim no
// more than MaxTotalSize either, and the null stream swallows no more than
// that: past it a run learns nothing that a smaller one would not.
constexpr int32_t MaxExpandedSize = 1 << 20;
constexpr int64_t MaxTotalSize = 4 << 20;

bool SmallEnough(const uint8_t* data, size_t size) {
    TMemoryStream s(data, size);
    TStowix c;
    c.OnRecognize = [](const ShortString&, bool& ok) { ok = true; };
    try {
        TArchiveHeader h;
        ShortString id;
        c.ReadArchiveHeader(s, h, id);
        TEntryHeader e;
        ShortString name;
        int64_t total = 0;
        while (c.ReadEntryHeader(s, e, name)) {
            if (e.ExpandedSize > MaxExpandedSize) return false;
            if (e.ExpandedSize > 0) total += e.ExpandedSize;
            if (total > MaxTotalSize) return false;
            if (e.CompressedSize > 0) s.Seek(e.CompressedSize, TSeekOrigin::soCurrent);
        }
    } catch (const Exception&) {
    }
    return true;
}

// Swallows what it is given and gives up once the input's time or its
// share of bytes (MaxTotalSize) is spent.
class TimedSink : public TNullStream {
public:
    struct TimeUp {};
    int32_t Write(const void* b, int32_t n) override {
        written_ += n;
        if (written_ > MaxTotalSize || std::chrono::steady_clock::now() > deadline_) throw TimeUp{};
        return TNullStream::Write(b, n);
    }

private:
    int64_t written_ = 0;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
};

// Every entry through ExpandStream, as the driver would run it, into a
// null stream; the walk follows the driver's: the next header lies behind
// the stored data.
void ExpandIntoNothing(const uint8_t* data, size_t size, uint8_t flags) {
    TStowix c;
    if (flags & 8) c.Key = 0x1234567;
    c.CheckStoredSums = flags & 64;
    if (flags & 16) c.OnRecognize = [](const ShortString&, bool& ok) { ok = true; };
    TMemoryStream s(data, size);
    TimedSink sink;
    try {
        TArchiveHeader h;
        ShortString id;
        c.ReadArchiveHeader(s, h, id);
        TEntryHeader e;
        ShortString name;
        while (c.ReadEntryHeader(s, e, name)) {
            const int64_t next = s.Position() + (e.CompressedSize > 0 ? e.CompressedSize : 0);
            try {
                c.ExpandStream(sink, s, e.CompressedSize, e.ExpandedSize, e.Checksum, e.Method, id, e.Locked);
            } catch (const Exception&) {
            }
            s.SetPosition(next);
        }
    } catch (const Exception&) {
    } catch (const TimedSink::TimeUp&) {
    }
}

const fs::path& Scratch() {
    static const fs::path root = [] {
        std::string templ = (fs::temp_directory_path() / "fuzz-expand-XXXXXX").string();
        if (!::mkdtemp(templ.data())) abort();
        return fs::path(templ) / "target";
    }();
    return root;
}

void Empty(const fs::path& dir) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t flags = size > 0 ? data[size - 1] : 0;
    if (!SmallEnough(data, size)) {
        ExpandIntoNothing(data, size, flags);
        return 0;
    }
    const fs::path& root = Scratch();
    Empty(root);
    TStowix c;
    c.SetTargetPath(root.string());
    c.CheckStoredSums = flags & 64;
    c.MakeDirectories = flags & 1;
    c.ExceptionOnFileError = flags & 2;
    c.CheckSpaceBeforeExpand = flags & 4;
    if (flags & 8) c.Key = 0x1234567;
    if (flags & 16) c.OnRecognize = [](const ShortString&, bool& ok) { ok = true; };
    TStringList list;
    list.Add("a");
    list.Add("B\\C");
    TMemoryStream s(data, size);
    try {
        c.ExpandFromStream(s, (flags & 32) ? &list : nullptr);
    } catch (const Exception&) {
    }
    // Nothing beside the target folder: the scratch parent holds it alone.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root.parent_path(), ec))
        if (e.path() != root) abort();
    return 0;
}
