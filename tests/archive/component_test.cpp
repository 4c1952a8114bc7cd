// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <string_view>

#include "archive/method_compressors.h"
#include "archive/methods.h"
#include "archive/stowix.h"

namespace stowix {

TEST(Component, NewInstanceHasEmptySettings) {
    TStowix c;
    EXPECT_EQ(c.Key, 0);
    EXPECT_FALSE(c.MakeDirectories);
    EXPECT_FALSE(c.ExceptionOnFileError);
    EXPECT_FALSE(c.CheckSpaceBeforeExpand);
    EXPECT_TRUE(c.TargetPath().empty());
    // False only if not one of the five handlers is set.
    EXPECT_FALSE(c.OnCompress || c.OnExpand || c.OnCheckFile || c.OnRecognize || c.OnShowProgress);
    EXPECT_EQ(c.OutputReserve, 0);
    EXPECT_FALSE(c.NoOutputLimit);
}

TEST(Component, SetTargetPathAddsOneBackslash) {
    // A path gets a closing backslash only if it lacks one. The empty path stays empty, because a
    // lone backslash would mean the root of the drive.
    struct Case { const char* in; const char* stored; };
    for (const Case& k : {Case{"c:\\temp", "c:\\temp\\"}, Case{"c:\\temp\\", "c:\\temp\\"}, Case{"", ""},
                          Case{"x", "x\\"}}) {
        TStowix c;
        c.SetTargetPath(k.in);
        EXPECT_EQ(c.TargetPath(), k.stored) << k.in;
    }
}

// A host path: never cut, whatever its length.
TEST(Component, TargetPathIsAHostPathOfAnyLength) {
    TStowix c;
    // 300 characters are more than the 255 a ShortString can hold, so a path kept in one would
    // come back cut.
    c.SetTargetPath(std::string(300, 'a'));
    EXPECT_EQ(c.TargetPath(), std::string(300, 'a') + "\\");
}

// Throws E and catches it by reference to the base, as a host with a single handler would. This
// works only while E derives publicly from Exception; any other type would escape and fail the
// test.
template <class E>
bool CaughtAsException() {
    try {
        throw E();
    } catch (const Exception& e) {
        return !e.Message().empty();
    }
    return false;
}

TEST(Component, ExceptionClassesAndMessages) {
    EXPECT_EQ(EInvalidHeader().Message(), "Can't recognize compressed file header");
    EXPECT_EQ(EInvalidHeaderArchiveType().Message(), "Archive type must be caMulti");
    EXPECT_EQ(EBadChecksum().Message(), "Bad checksum during expansion -- data may be invalid");
    EXPECT_EQ(EInvalidKey().Message(), "File locked -- valid key required");
    EXPECT_EQ(ELZHBadDecodeTable().Message(), "Bad decode table in archive!");
    EXPECT_EQ(EUnableToCompress().Message(), "Could not compress data");
    // The path or method ID passed to the constructor becomes part of the message, the ID in
    // quotes.
    EXPECT_EQ(EInsufficientDiskSpace("c:\\temp\\a.dat").Message(), "Not enough disk space to expand c:\\temp\\a.dat");
    EXPECT_EQ(EUnrecognizedCompressionMethod("lzh").Message(), "Unrecognized compression method: \"lzh\" in header");

    EXPECT_TRUE(CaughtAsException<EInvalidHeader>());
    EXPECT_TRUE(CaughtAsException<EBadChecksum>());
    EXPECT_TRUE(CaughtAsException<EUnableToCompress>());
    // None derives from another.
    bool caughtByInvalidHeader = false;
    // Handlers are tried in order, so the first would take the exception if it derived from
    // EInvalidHeader. The second catches it otherwise and lets the test go on to the check.
    try {
        throw EInvalidHeaderArchiveType();
    } catch (const EInvalidHeader&) {
        caughtByInvalidHeader = true;
    } catch (const Exception&) {
    }
    EXPECT_FALSE(caughtByInvalidHeader);
}

// The enumeration values and the method IDs are what archives and hosts
// store; they are fixed when the code compiles.
static_assert(cpCompress == 0);
static_assert(cpExpand == 1);
static_assert(caMulti == 1);
static_assert(std::string_view(Methods[0].ID) == "NON");
// The index is part of the check: moving a row would change which ID belongs to a method number.
// string_view makes the comparison one of text, not of addresses.
static_assert(std::string_view(Methods[1].ID) == "RLE");
static_assert(std::string_view(Methods[2].ID) == "LZH");
static_assert(std::string_view(Methods[3].ID) == "CUS");
static_assert(std::string_view(Methods[4].ID) == "LH5");

TEST(Methods, ExactlyTheCodecRowsHaveEntryPoints) {
    // Checked in both directions: a codec row needs an expander and a compressor, and a row of
    // another kind must have neither. A codec added on one side only fails here under its
    // ToolName.
    for (const MethodInfo& m : Methods) {
        const bool codec = m.Coding == MethodCoding::Codec;
        EXPECT_EQ(m.Expand != nullptr, codec) << m.ToolName;
        EXPECT_EQ(FindCompressor(m.Number) != nullptr, codec) << m.ToolName;
    }
}

}  // namespace stowix
