// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// --list and --check on stub files written to disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "payload/payload_report.h"
#include "tests/payload/payload_files.h"

namespace stowix {

using testsupport::Bytes;
using testsupport::FromString;
using testsupport::Has;

namespace {
// What one run gave back. Status starts at -1, which no test here expects, so a report that was
// never filled in cannot pass for a result.
struct Report {
    int Status = -1;
    std::string Out, Err;
};

// The reporter leaves the stream at its end, so it must be rewound first. The rewind also makes
// the change from writing to reading valid on the same FILE.
std::string Drain(std::FILE* f) {
    std::string s;
    std::rewind(f);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    return s;
}

using Reporter = int (*)(const std::string&, std::FILE*, std::FILE*);

// Runs one report with a temporary file for each stream, so that a test can tell normal output
// from error text. The files are closed when the pointers go out of scope, after both have been
// copied into the result.
Report RunReport(Reporter what, const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose), err(std::tmpfile(), std::fclose);
    Report r;
    r.Status = what(path, out.get(), err.get());
    r.Out = Drain(out.get());
    r.Err = Drain(err.get());
    return r;
}

// The members are built in the order they are declared, and each uses earlier ones: path needs
// dir, plain needs archive, sealed needs plain. Moving one up would read a member that is not
// built yet.
struct Files {
    testsupport::ScratchDir dir;
    std::string path = dir / "setup.bin";
    Bytes archive = stubtest::MakeArchive({{"oxa_s32.exe", FromString("#!/bin/sh\necho setup\n")},
                                           {"sub\\oxa.txt", testsupport::TextLike(20000, 5)}},
                                          MethodLZH);
    Bytes plain = stubtest::MakeStubFile(FromString("IMAGE"), stubtest::ExampleTexts(), archive, Bytes(777, 'D'));
    Bytes sealed = stubtest::Sealed(plain);
    // A byte of the last entry's coded data (the text's, some kilobytes).
    std::size_t LastEntryData() const { return plain.size() - 4 - 777 - 10; }
    // Tests call this again with other bytes; the next report then reads the new content under the
    // same path.
    void Write(const Bytes& b) const { testsupport::WriteFile(path, b); }
};

}  // namespace

TEST(PayloadReport, ListShowsEntriesAndTheDataFile) {
    Files f;
    f.Write(f.sealed);
    const Report r = RunReport(payload::ListPayload, f.path);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // The total is 21 bytes of script plus 20000 of text. The second entry is stored with a
    // backslash and must be listed with a slash.
    for (const char* part : {"oxa_s32.exe", "sub/oxa.txt", "20000", "lzh", "2025-04-12 12:00:00", "777",
                             "zdata1.dsk", "2 entries, 20021 bytes; data file 777 bytes"})
        EXPECT_TRUE(Has(r.Out, part)) << part << "\n" << r.Out;
}

TEST(PayloadReport, CheckPassesASealedStubAndVouchesForNoUnsealedOne) {
    Files f;
    f.Write(stubtest::Sealed(f.plain, 2, {{payload::kLicenceTag, "licence"}}));
    Report r = RunReport(payload::CheckPayload, f.path);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(Has(r.Out, "seal:     intact (version 2, XXH3-128 ")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "record:   LICE, 7 bytes")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "entry:    sub/oxa.txt: ok")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "OK, 2 entries, 20021 bytes, data file 777 bytes")) << r.Out;
    // The image here is no PE, so it has no place for a signature; the line is expected to be left
    // out, not printed as "none".
    EXPECT_FALSE(Has(r.Out, "signature:")) << r.Out;
    // A version 1 seal carries no records, so this file is sealed without the licence.
    f.Write(stubtest::Sealed(f.plain, 1));
    r = RunReport(payload::CheckPayload, f.path);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(Has(r.Out, "seal:     intact (version 1, XXH3-128 ")) << r.Out;
    // Without a seal every entry is still checked, but nothing vouches for
    // the rest of the file; spare bytes in front of the trailer are named.
    Bytes spare = f.plain;
    // The spare bytes go in before the last four, because the trailer is found from the end of the
    // file.
    spare.insert(spare.end() - 4, 5, 'z');
    for (const Bytes& b : {f.plain, spare}) {
        f.Write(b);
        r = RunReport(payload::CheckPayload, f.path);
        EXPECT_EQ(r.Status, 1) << r.Err;
        EXPECT_TRUE(Has(r.Out, "seal:     none")) << r.Out;
        EXPECT_TRUE(Has(r.Out, "entry:    sub/oxa.txt: ok")) << r.Out;
        // One comparison covers both files: the line must appear for the longer one and must be
        // missing for the plain one.
        EXPECT_EQ(Has(r.Out, "spare:    5 bytes"), b.size() != f.plain.size()) << r.Out;
        EXPECT_TRUE(Has(r.Err, "no seal")) << r.Err;
        // A missing seal fails --check only; --list still succeeds.
        EXPECT_EQ(RunReport(payload::ListPayload, f.path).Status, 0);
    }
}

TEST(PayloadReport, SignedStubIsCheckedToItsLogicalEnd) {
    Files f;
    // This needs a PE image, because a signature is found through the PE's own header fields.
    const Bytes packed = stubtest::Sealed(
        stubtest::MakeStubFile(stubtest::FakePeImage(), stubtest::ExampleTexts(), f.archive, Bytes(777, 'D')));
    // The sealed length is a multiple of 8, so the signature follows with no padding between and
    // its offset is exactly packed.size().
    Bytes signed_ = stubtest::FakeSigned(packed, 512);
    f.Write(signed_);
    Report r = RunReport(payload::CheckPayload, f.path);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(Has(r.Out, "signature: present (offset " + std::to_string(packed.size()) +
                               ", size 512), not verified here"))
        << r.Out;
    EXPECT_TRUE(Has(r.Out, "seal:     intact")) << r.Out;
    EXPECT_EQ(RunReport(payload::ListPayload, f.path).Status, 0);
    // The seal and trailer take 36 bytes and the padding at most 7, so 100 bytes back from the end
    // lies in the 777 bytes of the data file. The archive stays whole, and only the seal can
    // notice the change.
    signed_[packed.size() - 100] ^= 0x08;
    f.Write(signed_);
    r = RunReport(payload::CheckPayload, f.path);
    EXPECT_EQ(r.Status, 1);
    EXPECT_TRUE(Has(r.Err, "the seal does not hold")) << r.Err;
}

TEST(PayloadReport, CheckAndListFindDamage) {
    Files f;
    // The offset is computed from the plain file but also fits the sealed one: the tail is put in
    // behind the data file, so everything in front of it keeps its place.
    const std::size_t data = f.LastEntryData();
    // Takes the bytes by value, so the fixture's own copy stays whole for the next case. An offset
    // past the end throws instead of writing outside the buffer.
    auto flipped = [](Bytes b, std::size_t i) {
        b.at(i) ^= 0x10;
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
        bool listFails;  // --list reads the headers and the seal, no data
        std::vector<std::string> err;
    } cases[] = {
        {"an entry's data, no seal", flipped(f.plain, data), false, {"entry \"sub/oxa.txt\"", "no seal"}},
        {"an entry's data, sealed", flipped(f.sealed, data), true,
         {"the seal does not hold", "entry \"sub/oxa.txt\""}},
        {"the data file, sealed", flipped(f.sealed, f.sealed.size() - 40), true, {"the seal does not hold"}},
        {"cut short", Bytes(f.sealed.begin(), f.sealed.end() - 30), true, {"damaged"}},
        {"the archive cut off by its size text", [&] {
             auto t = stubtest::ExampleTexts();
             // The 50 bytes taken from the archive's size are added to the data file's (777 + 50 =
             // 827). The sum still fits the file, so the fault shows only when the last entry runs
             // past the archive's new end.
             t[9] = std::to_string(f.archive.size() - 50);
             t[10] = std::to_string(777 + 50);
             return stubtest::MakeStubFile(FromString("IMAGE"), t, f.archive, Bytes(777, 'D'));
         }(), true, {"archive cut short at entry \"sub/oxa.txt\": ", " of "}},
        {"no trailer", Bytes(100, 'x'), true, {"check byte"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.Write(c.file);
        const Report check = RunReport(payload::CheckPayload, f.path);
        EXPECT_EQ(check.Status, 1) << check.Out;
        for (const auto& part : c.err) EXPECT_TRUE(Has(check.Err, part)) << part << "\n" << check.Err;
        EXPECT_TRUE(Has(check.Err, f.path)) << check.Err;
        // A flipped data byte without a seal is the one case --list passes, since it touches
        // neither a header nor a seal.
        EXPECT_EQ(RunReport(payload::ListPayload, f.path).Status, c.listFails ? 1 : 0);
    }
    // A file that cannot be opened must end as status 1 with a message naming it, not as an
    // exception out of the report.
    const Report missing = RunReport(payload::CheckPayload, f.dir / "none.bin");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_TRUE(Has(missing.Err, "none.bin")) << missing.Err;
}

// Names and header bytes come from whoever made the stub: --list and --check
// show control characters as \xNN, so that looking into a stub cannot act on
// the terminal. A name that is not UTF-8 is Windows-1252 (0x9B is "›").
TEST(PayloadReport, ControlBytesFromThePayloadAreShownEscaped) {
    Files f;
    const Bytes archive = stubtest::MakeArchive(
        {{"oxa_s32.exe", FromString("#!/bin/sh\n")}, {"title\x1B]0;owned\x07\x9B.txt", FromString("text")}}, MethodLZH);
    Bytes badId = archive;
    const Bytes lzh = FromString("LZH");
    // The id is replaced by three other bytes, so no later offset in the archive moves and the id
    // is the only thing wrong.
    auto id = std::search(badId.begin(), badId.end(), lzh.begin(), lzh.end());
    // Without a match the copy below would write past the end of the buffer, so the test has to
    // stop here.
    ASSERT_NE(id, badId.end());
    std::copy_n("\x1B]0", 3, id);
    // True if the text still holds a raw control character. The cast matters where char is signed:
    // bytes from 0x80 up would be negative and count as below 0x20. Newlines are allowed, as they
    // end the report's lines; C2 9B is the UTF-8 form of the control character U+009B.
    auto raw = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](char ch) {
            const auto b = static_cast<uint8_t>(ch);
            return (b < 0x20 && b != '\n') || b == 0x7F;
        }) || text.find("\xC2\x9B") != std::string::npos;
    };
    f.Write(stubtest::Sealed(stubtest::MakeStubFile(FromString("IMAGE"), stubtest::ExampleTexts(), archive, Bytes(7, 'D'))));
    for (Reporter what : {payload::ListPayload, payload::CheckPayload}) {
        const Report r = RunReport(what, f.path);
        EXPECT_EQ(r.Status, 0) << r.Err;
        // The escape and bell bytes come out as four visible characters each, while 0x9B, read as
        // Windows-1252, becomes the printable character E2 80 BA.
        EXPECT_TRUE(Has(r.Out, "title\\x1B]0;owned\\x07\xE2\x80\xBA.txt")) << r.Out;
        EXPECT_FALSE(raw(r.Out + r.Err)) << r.Out << r.Err;
    }
    // Not sealed, so that the unknown id is what makes both reports fail, and the message has to
    // quote it escaped.
    f.Write(stubtest::MakeStubFile(FromString("IMAGE"), stubtest::ExampleTexts(), badId, Bytes(7, 'D')));
    for (Reporter what : {payload::ListPayload, payload::CheckPayload}) {
        const Report r = RunReport(what, f.path);
        EXPECT_EQ(r.Status, 1);
        EXPECT_TRUE(Has(r.Err, "\"\\x1B]0\"")) << r.Err;
        EXPECT_FALSE(raw(r.Out + r.Err)) << r.Out << r.Err;
    }
}

}  // namespace stowix
