// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace stowix {

// Exercises the memory and file streams through the calls they share. Read may return fewer bytes
// than asked for, while ReadBuffer and CopyFrom raise EReadError when the source runs short; a
// failed open raises EFOpenError.
TEST(Streams, MemoryStreamReadWriteSeek) {
    TMemoryStream m;
    m.WriteBuffer("hello", 5);
    EXPECT_EQ(m.Size(), 5);
    m.SetPosition(1);
    char buf[8] = {};
    // From position 1 four of the five bytes remain; the zeroed buffer ends the text after them.
    EXPECT_EQ(m.Read(buf, 8), 4);
    EXPECT_STREQ(buf, "ello");
    EXPECT_EQ(m.Read(buf, 8), 0);
    m.Seek(-2, TSeekOrigin::soEnd);
    EXPECT_EQ(m.Position(), 3);
    // From position 3 this would land at -7, before the start.
    EXPECT_THROW(m.Seek(-10, TSeekOrigin::soCurrent), EReadError);
    m.SetPosition(0);
    EXPECT_THROW(m.ReadBuffer(buf, 6), EReadError);
}

TEST(Streams, FileStreamOpensCreatesAndReportsTheName) {
    testsupport::ScratchDir dir;
    std::string path = dir / "f.bin";
    {
        // The block closes the writer before the file is opened again for reading.
        TFileStream f(path, TFileStream::fmCreate);
        f.WriteBuffer("abcdef", 6);
        EXPECT_EQ(f.Size(), 6);
    }
    TFileStream r(path, TFileStream::fmOpenRead);
    TMemoryStream copy;
    // A count of 0 copies the whole source, here six bytes.
    copy.CopyFrom(r, 0);
    EXPECT_EQ(copy.Bytes(), testsupport::FromString("abcdef"));
    try {
        TFileStream missing(dir / "nope", TFileStream::fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message().find("nope"), std::string::npos);
    }
    EXPECT_THROW(TFileStream(dir.Path().string(), TFileStream::fmOpenRead), EFOpenError);
}

TEST(Streams, ExclusiveOpenKeepsASecondExclusiveOpenerOut) {
    testsupport::ScratchDir dir;
    std::string path = dir / "lock.bin";
    testsupport::WriteFile(path, "x");
    // Must stay alive through the next line, as its open handle is what keeps the second opener
    // out.
    TFileStream first(path, TFileStream::fmOpenRead | TFileStream::fmShareExclusive);
    EXPECT_THROW(TFileStream(path, TFileStream::fmOpenRead | TFileStream::fmShareExclusive), EFOpenError);
}

TEST(Streams, CopyFromRaisesWhenTheSourceRunsShort) {
    TMemoryStream src(testsupport::FromString("abc"));
    TMemoryStream dst;
    EXPECT_THROW(dst.CopyFrom(src, 4), EReadError);
}

}  // namespace stowix
