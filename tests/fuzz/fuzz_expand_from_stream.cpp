// The whole driver on arbitrary archives: headers, names, skips, folders,
// file creation, the codecs, checks, dates and attributes, writing into a
// scratch folder that is emptied after every input. Every outcome is a set
// of files below that folder or one of the component's or platform's
// exceptions; nothing may land outside it.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "archive/stowix.h"
#include "platform/rtl/streams.h"

namespace fs = std::filesystem;

namespace {
// Entries that claim more than this are left alone: an LZ expander runs to
// its stated size whatever the input holds, and a fuzzer should not fill a
// disk to learn nothing new.
constexpr int32_t MaxExpandedSize = 1 << 20;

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
        while (c.ReadEntryHeader(s, e, name)) {
            if (e.ExpandedSize > MaxExpandedSize) return false;
            if (e.CompressedSize > 0) s.Seek(e.CompressedSize, TSeekOrigin::soCurrent);
        }
    } catch (const Exception&) {
    }
    return true;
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
    if (!SmallEnough(data, size)) return 0;
    const fs::path& root = Scratch();
    Empty(root);
    TStowix c;
    c.SetTargetPath(root.string());
    const uint8_t flags = size > 0 ? data[size - 1] : 0;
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
