// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// What stowix pack writes behind blob 2 and what info and test read there:
// the licence record, the padding and the version 2 seal, and on a Windows
// stub the PE checksum, a removed signature, a signature added after
// packing and the execution level of --elevate; the version 1 seal for a
// stub without a version marker.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/payload/fake_pe.h"
#include "tests/support/test_support.h"
#include "tests/tools/stowix/pack_inputs.h"

namespace stowix {

using packtest::PackInputs;
using testsupport::Bytes;
using testsupport::FromString;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::StowixPath;
using testsupport::WriteFile;
using testsupport::Has;

namespace {
}  // namespace

TEST(PackTail, LicenceTextIsARecordTheSealCovers) {
    PackInputs in;
    const std::string licence = "Licence \xe2\x80\x93 use it as you like.\n";
    WriteFile(in.dir / "LICENSE", licence);
    auto r = RunProgram(in.Args({"--license", in.dir / "LICENSE"}));
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    const Bytes file = ReadFile(in.out);
    EXPECT_EQ(file.size() % 8, 0u);
    const std::string text(file.begin(), file.end());
    const auto at = text.find("LICE");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at + 8, licence.size()), licence);
    EXPECT_EQ(stubtest::Le32At(file, at + 4), licence.size());
    r = RunProgram({StowixPath(), "info", in.out});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_TRUE(Has(r.Stdout, "record:      \"LICE\", " + std::to_string(licence.size()) + " bytes")) << r.Stdout;
    EXPECT_TRUE(Has(r.Stdout, "seal:        version 2, ")) << r.Stdout;
    // The licence's bytes are sealed like the rest.
    Bytes b = file;
    b[at + 10] ^= 0x01;
    WriteFile(in.dir / "bad.exe", b);
    r = RunProgram({StowixPath(), "test", in.dir / "bad.exe"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_TRUE(Has(r.Stderr, "the seal does not hold")) << r.Stderr;

    // Text that is no UTF-8, and a missing file, are refused.
    WriteFile(in.dir / "latin1", std::string("Lizenz f\xfcr alle\n"));
    for (const std::string& bad : {in.dir / "latin1", in.dir / "none"}) {
        r = RunProgram(in.Args({"--license", bad, "-o", in.dir / "refused.exe"}));
        EXPECT_EQ(r.ExitStatus, 1) << bad;
        EXPECT_TRUE(Has(r.Stderr, bad.substr(bad.rfind('/') + 1))) << r.Stderr;
        EXPECT_FALSE(std::filesystem::exists(in.dir / "refused.exe"));
    }
}

TEST(PackTail, WindowsStubGetsItsChecksumAndLosesAnOldSignature) {
    PackInputs in;
    const Bytes image = stubtest::FakePeImage(3001);
    WriteFile(in.stub, image);
    auto r = RunProgram(in.Args());
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(r.Stderr, "");
    const Bytes packed = ReadFile(in.out);
    EXPECT_EQ(packed.size() % 8, 0u);
    EXPECT_EQ(packed[packed.size() - 36 + 10], 1);  // the PE fields read as zeros
    EXPECT_EQ(stubtest::Le32At(packed, stubtest::kFakePeCheckSumAt),
              stubtest::ReferencePeChecksum(packed, stubtest::kFakePeCheckSumAt));
    EXPECT_EQ(RunProgram({StowixPath(), "test", in.out}).ExitStatus, 0);

    // A stub that was signed itself: the signature goes, with one line, and
    // the installer is what the unsigned stub gives.
    WriteFile(in.stub, stubtest::FakeSigned(image, 200));
    r = RunProgram(in.Args({"-o", in.dir / "from-signed.exe"}));
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_TRUE(Has(r.Stderr, "signature is removed; sign the installer after packing")) << r.Stderr;
    EXPECT_EQ(std::count(r.Stderr.begin(), r.Stderr.end(), '\n'), 1) << r.Stderr;
    // FakeSigned pads the image to 8 bytes first: 3001 becomes 3008.
    Bytes padded = image;
    padded.resize(3008, 0);
    WriteFile(in.stub, padded);
    ASSERT_EQ(RunProgram(in.Args({"-o", in.dir / "from-padded.exe"})).ExitStatus, 0);
    EXPECT_EQ(ReadFile(in.dir / "from-signed.exe"), ReadFile(in.dir / "from-padded.exe"));

    // The checksum is written last, into the file: not onto a pipe.
    r = RunProgram(in.Args({"-o", "-"}));
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_TRUE(Has(r.Stderr, "give -o FILE")) << r.Stderr;
}

TEST(PackTail, SignatureAddedAfterPackingIsNamedAndLeavesThePayload) {
    PackInputs in;
    WriteFile(in.stub, stubtest::FakePeImage());
    ASSERT_EQ(RunProgram(in.Args()).ExitStatus, 0);
    const Bytes packed = ReadFile(in.out);
    const Bytes signed_ = stubtest::FakeSigned(packed, 1600);
    WriteFile(in.dir / "signed.exe", signed_);
    const std::string line =
        "signature: present (offset " + std::to_string(packed.size()) + ", size 1600), not verified here";
    auto r = RunProgram({StowixPath(), "info", in.dir / "signed.exe"});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_TRUE(Has(r.Stdout, "signature:   present (offset " + std::to_string(packed.size()) + ", size 1600)"))
        << r.Stdout;
    EXPECT_TRUE(Has(r.Stdout, "holds")) << r.Stdout;
    r = RunProgram({StowixPath(), "test", in.dir / "signed.exe"});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_TRUE(Has(r.Stdout, line)) << r.Stdout;
    EXPECT_TRUE(Has(r.Stdout, "the seal holds")) << r.Stdout;
    r = RunProgram({StowixPath(), "list", in.dir / "signed.exe"});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_TRUE(Has(r.Stdout, "oxa_s32.exe")) << r.Stdout;
    r = RunProgram({StowixPath(), "extract", "-C", in.dir / "out", in.dir / "signed.exe"});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_TRUE(std::filesystem::exists(in.dir / "out/oxa.txt"));
    Bytes flipped = signed_;
    flipped[packed.size() - 50] ^= 0x02;
    WriteFile(in.dir / "flipped.exe", flipped);
    for (const char* cmd : {"info", "test", "extract"}) {
        r = RunProgram({StowixPath(), cmd, in.dir / "flipped.exe"});
        EXPECT_EQ(r.ExitStatus, 1) << cmd;
        EXPECT_TRUE(Has(r.Stderr, "the seal does not hold")) << cmd << ": " << r.Stderr;
    }
}

// A stub without a version marker (built before 1.1.0) reads only the
// version 1 seal: it gets that, with no records, no padding and, on a PE, no
// checksum; --license and --elevate are refused for it.
TEST(PackTail, StubWithoutAMarkerGetsTheVersionOneSeal) {
    const struct {
        const char* what;
        Bytes image;
    } cases[] = {
        {"an image of no known kind", Bytes(1237, 'S')},
        {"a Windows program without VERSIONINFO", stubtest::FakePeImage(3001, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackInputs in;
        WriteFile(in.stub, c.image);
        auto r = RunProgram(in.Args());
        ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
        EXPECT_TRUE(Has(r.Stderr, "built before 1.1.0 (no version marker): it gets the version 1 seal")) << r.Stderr;
        const Bytes packed = ReadFile(in.out);
        const auto l = packtest::LayoutOf(in.out);
        const std::size_t blobsEnd = c.image.size() + payload::EncodeTexts(l.Texts).size() +
                                     ReadFile(in.archive).size() + ReadFile(in.data).size();
        // The 25-byte seal right behind blob 2: magic, algorithm 1, digest.
        ASSERT_EQ(packed.size(), blobsEnd + 25 + 4);
        EXPECT_EQ(std::string(packed.begin() + blobsEnd, packed.begin() + blobsEnd + 8), "StwxSeal");
        EXPECT_EQ(packed[blobsEnd + 8], 1);
        EXPECT_TRUE(std::equal(c.image.begin(), c.image.end(), packed.begin()));  // the checksum left alone
        r = RunProgram({StowixPath(), "info", in.out});
        EXPECT_TRUE(Has(r.Stdout, "seal:        version 1, ")) << r.Stdout;
        EXPECT_TRUE(Has(r.Stdout, "stub:        built before 1.1.0")) << r.Stdout;
        EXPECT_EQ(RunProgram({StowixPath(), "test", in.out}).ExitStatus, 0);
        WriteFile(in.dir / "LICENSE", std::string("licence\n"));
        for (const std::vector<std::string>& extra :
             {std::vector<std::string>{"--license", in.dir / "LICENSE"}, std::vector<std::string>{"--elevate"}}) {
            std::vector<std::string> args = extra;
            args.insert(args.end(), {"-o", in.dir / "refused.exe"});
            r = RunProgram(in.Args(args));
            EXPECT_EQ(r.ExitStatus, 1) << extra[0];
            EXPECT_TRUE(Has(r.Stderr, extra[0] + ": the stub")) << r.Stderr;
            EXPECT_TRUE(Has(r.Stderr, "built before 1.1.0")) << r.Stderr;
            EXPECT_FALSE(std::filesystem::exists(in.dir / "refused.exe"));
        }
    }
}

// --elevate: the level in the stub's manifest becomes requireAdministrator
// in place (a small Windows program with VERSIONINFO and a manifest like the
// stubs'; tests/fuzz/corpus/README.md says how it was made). The file keeps
// its length; the seal covers the new level and the checksum is the whole
// file's. A stub without such a manifest is refused.
TEST(PackTail, ElevateRewritesTheLevelInPlace) {
    PackInputs in;
    WriteFile(in.stub, ReadFile(testsupport::SourceDir() + "/tests/fuzz/corpus/fuzz_stub_marker/manifest.exe"));
    ASSERT_EQ(RunProgram(in.Args({"-o", in.dir / "plain.exe"})).ExitStatus, 0);
    auto r = RunProgram(in.Args({"--elevate"}));
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_EQ(r.Stderr, "");
    const Bytes plain = ReadFile(in.dir / "plain.exe"), elevated = ReadFile(in.out);
    ASSERT_EQ(elevated.size(), plain.size());
    const std::string text(elevated.begin(), elevated.end());
    const std::size_t level = text.find("level=\"requireAdministrator\" uiAccess=\"false\"/>");
    ASSERT_NE(level, std::string::npos);
    EXPECT_EQ(std::string(plain.begin(), plain.end()).find("requireAdministrator"), std::string::npos);
    // What differs: the level's room, the checksum field, the seal's digest.
    const auto pe = static_cast<std::size_t>(stubtest::Le32At(plain, 0x3C));
    const std::size_t checksumAt = pe + 24 + 64, digestAt = plain.size() - 4 - 16;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const bool mayDiffer = (i >= level && i < level + 7 + 22) || (i >= checksumAt && i < checksumAt + 4) ||
                               (i >= digestAt && i < digestAt + 16);
        if (!mayDiffer) {
            ASSERT_EQ(elevated[i], plain[i]) << i;
        }
    }
    EXPECT_EQ(stubtest::Le32At(elevated, checksumAt), stubtest::ReferencePeChecksum(elevated, checksumAt));
    for (const auto& [file, line] :
         {std::pair{in.out, "level:       requireAdministrator (Windows asks for an administrator before it starts"},
          std::pair{in.dir / "plain.exe", "level:       asInvoker"}}) {
        r = RunProgram({StowixPath(), "info", file});
        EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
        EXPECT_TRUE(Has(r.Stdout, line)) << r.Stdout;
        EXPECT_TRUE(Has(r.Stdout, "program:     a Windows console program (presetup-con.exe")) << r.Stdout;
        EXPECT_TRUE(Has(r.Stdout, ", holds")) << r.Stdout;
    }
    // A stub whose image has no manifest: refused, nothing written.
    WriteFile(in.stub, stubtest::FakePeImage());
    r = RunProgram(in.Args({"--elevate", "-o", in.dir / "refused.exe"}));
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_TRUE(Has(r.Stderr, "--elevate: the stub")) << r.Stderr;
    EXPECT_TRUE(Has(r.Stderr, "no application manifest with room for its execution level")) << r.Stderr;
    EXPECT_FALSE(std::filesystem::exists(in.dir / "refused.exe"));
}

}  // namespace stowix
