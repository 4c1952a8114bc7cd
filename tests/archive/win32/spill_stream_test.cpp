// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// On Windows the spill file lies in the user's temporary folder (TMP, as
// GetTempPath reads it), never in the drive's root, and goes when the
// stream goes; a TMP that names no folder is an error, not a quiet move
// elsewhere.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "archive/spill_stream.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace {
// Sets TMP for this process and puts the old value back when it goes.
class TmpVariable {
public:
    explicit TmpVariable(const std::filesystem::path& folder) {
        wchar_t old[MAX_PATH + 1];
        const DWORD n = ::GetEnvironmentVariableW(L"TMP", old, MAX_PATH + 1);
        had_ = n > 0 && n <= MAX_PATH;
        if (had_) old_ = old;
        ::SetEnvironmentVariableW(L"TMP", folder.wstring().c_str());
    }
    ~TmpVariable() { ::SetEnvironmentVariableW(L"TMP", had_ ? old_.c_str() : nullptr); }
    TmpVariable(const TmpVariable&) = delete;
    TmpVariable& operator=(const TmpVariable&) = delete;

private:
    bool had_ = false;
    std::wstring old_;
};

std::size_t EntriesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}
}  // namespace

TEST(SpillStream, SpillsIntoTheUsersTemporaryFolder) {
    testsupport::ScratchDir d;
    {
        const TmpVariable tmp(d.Path());
        TSpillStream s(0);
        const uint8_t bytes[3] = {1, 2, 3};
        s.WriteBuffer(bytes, 3);
        ASSERT_TRUE(s.Spilled());
        EXPECT_EQ(EntriesIn(d.Path()), 1u);  // the file, while the stream holds it
        s.SetPosition(0);
        uint8_t back[3] = {};
        s.ReadBuffer(back, 3);
        EXPECT_EQ(back[2], 3);
    }
    EXPECT_EQ(EntriesIn(d.Path()), 0u);
    const TmpVariable missing(d.Path() / "missing");
    TSpillStream s(0);
    const uint8_t byte = 1;
    EXPECT_THROW(s.WriteBuffer(&byte, 1), EWriteError);
}

}  // namespace stowix
