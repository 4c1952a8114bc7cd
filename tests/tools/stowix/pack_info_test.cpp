// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// stowix pack and stowix info, and list and test on a stub, through the
// built tool.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <functional>

#include "archive/archive_writer.h"
#include "platform/rtl/streams.h"
#include "payload/payload_layout.h"
#include "payload/payload_tail.h"
#include "tests/support/test_support.h"
#include "tests/tools/stowix/pack_inputs.h"

namespace stowix {

using testsupport::BinDir;
using testsupport::Bytes;
using testsupport::FromString;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::ScratchDir;
using testsupport::StowixPath;
using testsupport::WriteFile;
using testsupport::Has;

using packtest::ArchiveOf;
using packtest::LayoutOf;
using packtest::PackInputs;

namespace {
using testsupport::Packable;  // a sanitizer build's stub programs are too large to carry a payload
}  // namespace

// Packs with texts from a file and from the command line, then checks the result twice: raw bytes
// at offsets worked out here, and the fields that LayoutOf reads back. The order on disk is image,
// skipped byte, texts, archive (blob 1), data (blob 2), padding, seal, trailer.
TEST(Pack, BuildsAStubWithDefaultAndGivenTexts) {
    PackInputs in;
    // The odd lines are deliberate: a comment, an empty line, keys given by name and by number,
    // and a CRLF ending. Spaces around the key are dropped, but the one after the = belongs to the
    // value, so text 2 comes back as " left as written" without its carriage return.
    WriteFile(in.dir / "texts.conf", std::string("# texts of this setup\n"
                                                 "title=Demo Setup\n"
                                                 "\n"
                                                 "  2 = left as written\r\n"
                                                 "cancel=&Stop\n"));
    // The cancel text is given here and in the file, to show which one wins. Text 6 is nine bytes
    // of UTF-8 that must become six in Windows-1252: the two bytes of the e-acute turn into E9 and
    // the three of the euro sign into 80.
    auto r = RunProgram(in.Args({"--config", in.dir / "texts.conf", "--text", "cancel=&Quit", "--text", "6=Caf\xc3\xa9 \xe2\x82\xac"}));
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    const Bytes file = ReadFile(in.out);
    const Bytes archive = ReadFile(in.archive);
    // Behind blob 2: padding to a multiple of 8, the seal, the trailer.
    const std::size_t seal = payload::kSealV2Size;
    // The size of EncodeTexts takes in the skipped byte, so nothing is added for it. The texts are
    // read back from the packed file because their length depends on the options above and on the
    // digits of the archive's size.
    const std::size_t blobsEnd = 1234u + payload::EncodeTexts(LayoutOf(in.out).Texts).size() + archive.size() + 300;
    ASSERT_EQ(file.size() % 8, 0u);
    ASSERT_GE(file.size(), blobsEnd + seal + 4);
    // With the check before it, this leaves 0 to 7 bytes for the padding, so a whole needless
    // block of 8 would fail.
    ASSERT_LT(file.size(), blobsEnd + seal + 4 + 8);
    const Bytes image = ReadFile(in.stub);
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 1234, image.begin()));
    EXPECT_EQ(file[1234], 0);  // the skipped byte
    // The trailer holds the image length as two bytes, low one first, and a last decimal digit:
    // (0x7B + 256 * 0) * 10 + 4 = 1234. The fourth byte closes the file.
    EXPECT_EQ(testsupport::ToHex(Bytes(file.end() - 4, file.end())), testsupport::ToHex(Bytes{0x7B, 0x00, 0x04, 0xDE}));
    // Counted from the end, since the padding in front of the seal varies in length. The magic is
    // the first 8 bytes of the seal.
    EXPECT_EQ(std::string(file.end() - 4 - static_cast<long>(seal), file.end() - 4 - static_cast<long>(seal) + 8), "StwxSeal");
    auto l = LayoutOf(in.out);
    ASSERT_EQ(l.Problem, payload::LayoutProblem::None);
    // The stub is an ELF image (one that carries the version marker), whose
    // text 5 speaks of the temporary folder.
    auto defaults = payload::DefaultTexts();
    defaults[5] = "Error decompressing temporary files. The temporary folder is full or some files are write protected.";
    EXPECT_EQ(l.Texts[1], "&Quit");         // --text wins over the file
    EXPECT_EQ(l.Texts[2], " left as written");
    EXPECT_EQ(l.Texts[3], defaults[3]);
    EXPECT_EQ(l.Texts[5], defaults[5]);
    EXPECT_EQ(l.Texts[6], "Caf\xe9 \x80");  // stored in Windows-1252
    EXPECT_EQ(l.Texts[7], defaults[7]);
    EXPECT_EQ(l.Texts[8], "Demo Setup");
    // Texts 9 and 10 carry the sizes of blob 1 and blob 2 in decimal. Pack fills them in itself;
    // the archive's size is taken from the file because compression decides it.
    EXPECT_EQ(l.Texts[9], std::to_string(archive.size()));
    EXPECT_EQ(l.Texts[10], "300");
    EXPECT_EQ(Bytes(file.begin() + l.BlobStart, file.begin() + l.BlobStart + static_cast<long>(archive.size())), archive);
    struct stat st {};
    ASSERT_EQ(::stat(in.out.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
}

// Each case packs in a fresh folder, so an output file can only come from its own run. Lengths
// count after conversion: 254 letters and two accented ones make 256 bytes in Windows-1252, one
// too many, whereas 255 plain letters pass.
TEST(Pack, RefusesWhatTheStubCannotCarry) {
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        // 2 is for a command line that is wrong in itself, 1 for an input that cannot be used, and
        // 0 for a packed stub.
        int status;
        // Part of the expected Stderr. An empty string is found in whatever was printed, so the
        // passing case needs no branch of its own.
        std::string message;
        // Set for the case whose fault lies in the stub image and not in the options.
        bool bigStub = false;
    } cases[] = {
        {"text over 255 bytes", {"--text", "2=" + std::string(256, 'x')}, 2, "at most 255"},
        {"255 bytes after conversion is fine", {"--text", "4=" + std::string(255, 'x')}, 0, ""},
        {"a character that grows past 255", {"--text", "2=" + std::string(254, 'x') + "\xc3\xa9\xc3\xa9"}, 2,
         "at most 255"},
        {"unknown key", {"--text", "colour=red"}, 2, "unknown text key 'colour'"},
        {"the sizes are not settable", {"--text", "9=5"}, 2, "blob size"},
        {"no =", {"--text", "title"}, 2, "K=VALUE"},
        {"no Windows-1252 form", {"--text", "title=\xce\xa9"}, 2, "U+03A9"},
        {"not UTF-8", {"--text", "title=\xff"}, 2, "not UTF-8"},
        {"image too large for the trailer", {}, 1, "at most 655359", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackInputs in;
        // One byte over the limit. The trailer's two bytes and digit reach at most (255 + 256 *
        // 255) * 10 + 9 = 655359.
        if (c.bigStub) WriteFile(in.stub, testsupport::WithStubMarker(Bytes(655360, 'S')));
        auto r = RunProgram(in.Args(c.extra));
        EXPECT_EQ(r.ExitStatus, c.status) << r.Stderr;
        EXPECT_NE(r.Stderr.find(c.message), std::string::npos) << r.Stderr;
        // Nothing half-written is left behind.
        EXPECT_EQ(::access(in.out.c_str(), F_OK) == 0, c.status == 0);
    }
    // The other side of the same limit: the longest image the trailer can express is packed, and
    // its length is read back whole.
    PackInputs in;
    WriteFile(in.stub, testsupport::WithStubMarker(Bytes(655359, 'S')));
    EXPECT_EQ(RunProgram(in.Args()).ExitStatus, 0);
    EXPECT_EQ(LayoutOf(in.out).Tail.ImageLength(), 655359);
}

// Texts that the dialog cannot show whole are refused in one line, by the
// widths of every font the backends may draw them in.
TEST(Pack, RefusesTextsThatDoNotFitTheDialog) {
    // Even twice over with a tail, this stays below 255 bytes, so the refusals below come from the
    // space on the dialog and not from the byte limit.
    const std::string message92 =
        "Welcome to the installer of the product; it prepares the files and then starts its setup now.";
    struct Case {
        const char* what;
        // K=VALUE pairs, without the --text that must precede each.
        std::vector<std::string> texts;
        std::string refusal;  // empty: packed
    } cases[] = {
        {"the defaults", {}, ""},
        {"a message in two lines", {"message=This will install the stowix demo application for you. Press OK to go on."}, ""},
        {"a 92-character message", {"message=" + message92}, "text 2 (message) takes 3 lines of the message's 2"},
        {"a 212-character message", {"message=" + message92 + message92 + "And more words."},
         "text 2 (message) takes"},
        {"the running text too", {"running=" + message92}, "text 6 (running) takes 3 lines"},
        {"a caption that fits", {"cancel=&Abbrechen"}, ""},
        {"a caption too wide", {"cancel=Cancel the installation"}, "text 1 (cancel) is"},
        {"wide letters count wide", {"cancel=WWWWWWWW"}, "the button holds 77"},
        {"a title too wide", {"title=" + std::string(45, 'M')}, "text 8 (title) is"},
        {"a title that fits", {"title=The Product 2.0 Setup"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackInputs in;
        std::vector<std::string> extra;
        // Every pair needs its own --text in front of it; the list is kept because the forced run
        // below reuses it.
        for (const auto& t : c.texts) extra.insert(extra.end(), {"--text", t});
        auto r = RunProgram(in.Args(extra));
        if (c.refusal.empty()) {
            EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
            continue;
        }
        // The status is 1 and not 2: the options are well formed, and it is the look of the text
        // that is refused.
        EXPECT_EQ(r.ExitStatus, 1);
        EXPECT_TRUE(Has(r.Stderr, c.refusal)) << r.Stderr;
        EXPECT_TRUE(Has(r.Stderr, "--force")) << r.Stderr;
        EXPECT_EQ(std::count(r.Stderr.begin(), r.Stderr.end(), '\n'), 1) << r.Stderr;
        // This has to come before the forced run, which writes the same file.
        EXPECT_NE(::access(in.out.c_str(), F_OK), 0);
        // The same command with --force packs after all, and the refusal turns into a warning with
        // the same wording.
        extra.push_back("--force");
        r = RunProgram(in.Args(extra));
        EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
        EXPECT_TRUE(Has(r.Stderr, "stowix: warning: ") && Has(r.Stderr, c.refusal)) << r.Stderr;
    }
}

// A stub for this kind of host speaks of its temporary folder; a Windows
// stub keeps the classic texts. --help lists the defaults of the stub named.
TEST(Pack, DefaultTextsFollowTheStub) {
    const std::string classic = "Error decompressing temporary files. C:\\temp full or some files write protected.";
    const std::string host =
        "Error decompressing temporary files. The temporary folder is full or some files are write protected.";
    struct Case {
        const char* what;
        // The ELF magic in the table is written as two literals because a hex escape takes in
        // every hex digit that follows: joined, the E would become part of \x7f.
        std::string magic;
        std::string text5;
    } cases[] = {
        {"an ELF stub", "\x7f" "ELF", host},
        {"a PE stub", "MZ", classic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackInputs in;
        // Only the first bytes differ between the two images, the rest is filler up to 1234 bytes,
        // so the choice of text 5 must rest on the magic alone.
        Bytes image = FromString(c.magic);
        image.resize(1234, 'S');
        WriteFile(in.stub, image);
        auto r = RunProgram(in.Args());
        ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
        EXPECT_EQ(LayoutOf(in.out).Texts[5], c.text5);
        // Help needs neither archive nor data file, but it does look at the stub, so that the
        // defaults it lists are the ones pack would write.
        r = RunProgram({StowixPath(), "pack", "--help", "--stub", in.stub});
        EXPECT_EQ(r.ExitStatus, 0);
        EXPECT_TRUE(Has(r.Stdout, "\"" + c.text5 + "\"")) << r.Stdout;
        EXPECT_TRUE(Has(r.Stdout, "\"Can&cel\"")) << r.Stdout;
    }
}

// Pack looks into the archive before it writes anything. Each refused case is run again with
// --force, which must pack the same bytes with a warning.
TEST(Pack, WantsAnArchiveWithASetupProgramUnlessForced) {
    struct Case {
        const char* what;
        Bytes archive;
        std::string refusal;  // empty: packed
    } cases[] = {
        {"a text file", FromString("just some notes, long enough to hold a header\n"), "not an archive"},
        {"a short file", FromString("KAVO"), "a.arc: not an archive (shorter"},
        {"an archive cut short", [] {
             // The last 20 bytes belong to the second entry, so the refusal has to name oxa.txt
             // and not the setup program before it.
             Bytes a = ArchiveOf({"oxa_s32.exe", "oxa.txt"});
             a.resize(a.size() - 20);
             return a;
         }(), "archive cut short at entry \"oxa.txt\""},
        {"no setup program", ArchiveOf({"oxa.txt", "setup.inf"}), "holds no setup program (oxa_s32.exe or oxa_s16.exe)"},
        {"the setup program in a folder", ArchiveOf({"bin\\oxa_s32.exe"}), "holds no setup program"},
        {"the 16-bit setup program", ArchiveOf({"oxa.txt", "oxa_s16.exe"}), ""},
        {"names compared without case", ArchiveOf({"OXA_S32.EXE"}), ""},
        {"locked entries", ArchiveOf({"oxa_s32.exe", "oxa.txt"}, 0x1234),
         "entry \"oxa_s32.exe\" is locked with a key, and the stub opens its payload without one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackInputs in;
        // Replaces the good a.arc that PackInputs made, so the arguments stay the same for all
        // cases.
        WriteFile(in.archive, c.archive);
        auto r = RunProgram(in.Args());
        if (c.refusal.empty()) {
            EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
            // info finds the setup program that pack found.
            r = RunProgram({StowixPath(), "info", in.out});
            EXPECT_EQ(r.ExitStatus, 0) << r.Stdout << r.Stderr;
            // Both spellings are accepted because info prints the name as the archive stores it,
            // and one case stores it in capitals.
            EXPECT_TRUE(Has(r.Stdout, "setup:       oxa_s") || Has(r.Stdout, "setup:       OXA_S")) << r.Stdout;
            continue;
        }
        EXPECT_EQ(r.ExitStatus, 1);
        EXPECT_TRUE(Has(r.Stderr, c.refusal)) << r.Stderr;
        EXPECT_TRUE(Has(r.Stderr, "a.arc")) << r.Stderr;
        EXPECT_TRUE(Has(r.Stderr, "--force")) << r.Stderr;
        EXPECT_EQ(std::count(r.Stderr.begin(), r.Stderr.end(), '\n'), 1) << r.Stderr;
        EXPECT_NE(::access(in.out.c_str(), F_OK), 0);
        r = RunProgram(in.Args({"--force"}));
        EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
        EXPECT_TRUE(Has(r.Stderr, "warning")) << r.Stderr;
        // The layout is sound even where blob 1 is a plain text file: it is about where the parts
        // lie, not about whether the archive can be opened.
        EXPECT_EQ(LayoutOf(in.out).Problem, payload::LayoutProblem::None);
    }
}

TEST(Pack, MissingInputsAndUsage) {
    PackInputs in;
    // Without --data the command is incomplete: status 2, and the missing option is named. The
    // next command is complete but points to an absent file, which gives status 1.
    auto r = RunProgram({StowixPath(), "pack", "-o", in.out, "--archive", in.archive});
    EXPECT_EQ(r.ExitStatus, 2);
    EXPECT_NE(r.Stderr.find("--data"), std::string::npos);
    r = RunProgram({StowixPath(), "pack", "-o", in.out, "--archive", in.dir / "none.arc", "--data", in.data,
                    "--stub", in.stub});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Stderr.find("none.arc"), std::string::npos);
    r = RunProgram({StowixPath(), "pack", "--help"});
    EXPECT_EQ(r.ExitStatus, 0);
    EXPECT_NE(r.Stdout.find("launch-error"), std::string::npos);
    EXPECT_NE(r.Stdout.find("--force"), std::string::npos);
}

// The unpacked sizes follow from ArchiveOf: a body is 214 bytes plus the length of its name, so
// oxa_s32.exe gives 225, oxa.txt 221, and together 446.
TEST(Info, ShowsAWellFormedStub) {
    PackInputs in;
    ASSERT_EQ(RunProgram(in.Args()).ExitStatus, 0);
    auto r = RunProgram({StowixPath(), "info", in.out});
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    const std::string size = std::to_string(ReadFile(in.archive).size());
    // Each fragment is looked for by itself, so their order is not checked. The offsets of the
    // blobs and the digest are left out because they depend on the compressed size and the
    // contents.
    for (const std::string& line : std::vector<std::string>{"trailer:     123 0 4 222", "image:       N = (123 + 256 * 0) * 10 + 4 = 1234 bytes",
          "stub:        presetup-tty 1.1.0",
          "program:     presetup-tty (the terminal dialog)", "texts:       at 1235", "   1 cancel        \"Can&cel\"",
          "   5 expand-error  \"Error decompressing temporary files. The temporary folder is full",
          "   9 blob1-size    \"" + size + "\"", "blob 1:      archive at ", size + " bytes", "blob 2:      data at ",
          "300 bytes", "archive:     2 entries, 446 bytes unpacked", "method LZH", "setup:       oxa_s32.exe, 225 bytes",
          "seal:        version 2, XXH3-128 ", ", holds", "status:      well-formed"})
        EXPECT_NE(r.Stdout.find(line), std::string::npos) << line << "\n" << r.Stdout;
}

TEST(Info, NamesTheStubProgram) {
    for (auto [program, kind] : {std::pair{"presetup-tty", "presetup-tty (the terminal dialog)"},
                                 std::pair{"presetup", "presetup (a window"}}) {
        SCOPED_TRACE(program);
        if (!Packable(program)) continue;
        PackInputs in;
        // Args already names a stub and puts the extra options behind it, so this relies on the
        // later --stub being the one that counts.
        auto r = RunProgram(in.Args({"--stub", BinDir() + "/" + program}));
        ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
        r = RunProgram({StowixPath(), "info", in.out});
        EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
        EXPECT_TRUE(Has(r.Stdout, std::string("program:     ") + kind)) << r.Stdout;
        // The version marker of the stub just built.
        EXPECT_TRUE(Has(r.Stdout, std::string("stub:        ") + program + " " STOWIX_TEST_VERSION "\n")) << r.Stdout;
    }
}

// Every case changes one thing in the same good stub. Damage that upsets the layout or the
// archive's header gets its own message; a flipped byte that leaves both readable is caught only
// by the seal.
TEST(Info, SaysWhatIsWrongWithADamagedStub) {
    PackInputs in;
    ASSERT_EQ(RunProgram(in.Args()).ExitStatus, 0);
    const Bytes good = ReadFile(in.out);
    const auto blobStart = static_cast<std::size_t>(LayoutOf(in.out).BlobStart);
    // The seal ends where the 4-byte trailer begins, so its start is found from the end of the
    // file.
    const std::size_t sealAt = good.size() - 4 - payload::kSealV2Size;
    // Works on a copy, so the changes do not add up from case to case.
    auto variant = [&](const std::function<void(Bytes&)>& change) {
        Bytes b = good;
        change(b);
        return b;
    };
    // Flips a single bit and keeps the length, so sizes and offsets stay as they were; at() throws
    // if an offset falls outside the file.
    auto flipped = [&](std::size_t i) { return variant([i](Bytes& b) { b.at(i) ^= 0x04; }); };
    const std::string sealFails = "the seal does not hold";
    // In the table, setting the trailer's second byte to FF claims an image of (123 + 256 * 255) *
    // 10 + 4 = 654034 bytes, far beyond the end of the file. With its magic spoiled the seal is no
    // longer recognised, and its bytes count as left over behind blob 2.
    struct Case {
        std::string what;
        Bytes file;
        std::string message;
    } cases[] = {
        {"not a stub", Bytes(100, 'x'), "not a packed setup stub"},
        {"too short", FromString("ab"), "too short"},
        {"blob cut off", variant([](Bytes& b) { b.erase(b.end() - 104, b.end() - 4); }), "past the trailer"},
        {"bytes left over", variant([](Bytes& b) { b.insert(b.end() - 4, 7, 'z'); }),
         "unaccounted bytes lie between blob 2 and the trailer"},
        {"image length wrong", variant([](Bytes& b) { b[b.size() - 3] = 0xFF; }), "ends inside the ten"},
        {"archive without its header", flipped(blobStart), "the archive (blob 1): Can't recognize compressed file header"},
        {"size text spoiled", variant([&](Bytes& b) { b.at(blobStart - 5) = 'x'; }), "not a size"},
        {"a byte of the image", flipped(10), sealFails},
        {"the skipped byte", flipped(1234), sealFails},
        {"a byte of a text", flipped(1240), sealFails},
        {"a byte of the archive's data", flipped(blobStart + 60), sealFails},
        {"a byte of the data file", flipped(sealAt - 1), sealFails},
        {"the seal's magic", flipped(sealAt), "unaccounted bytes lie between blob 2 and the trailer"},
        {"the seal's digest", flipped(sealAt + 20), sealFails},
        {"cut short by a byte", Bytes(good.begin(), good.end() - 1), "not a packed setup stub"},
        {"cut short inside the seal", variant([](Bytes& b) { b.erase(b.end() - 14, b.end() - 4); }),
         "unaccounted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(in.dir / "damaged.exe", c.file);
        auto r = RunProgram({StowixPath(), "info", in.dir / "damaged.exe"});
        EXPECT_EQ(r.ExitStatus, 1) << r.Stdout;
        EXPECT_NE(r.Stderr.find("damaged.exe"), std::string::npos) << r.Stderr;
        EXPECT_NE(r.Stderr.find(c.message), std::string::npos) << r.Stderr;
        // Info may print part of its report before it fails, but never the closing verdict.
        EXPECT_EQ(r.Stdout.find("well-formed"), std::string::npos) << r.Stdout;
    }
}

TEST(StubAsArchive, ListAndTestWorkOnThePayload) {
    PackInputs in;
    ASSERT_EQ(RunProgram(in.Args()).ExitStatus, 0);
    const auto listArchive = RunProgram({StowixPath(), "list", in.archive});
    const auto listStub = RunProgram({StowixPath(), "list", in.out});
    ASSERT_EQ(listStub.ExitStatus, 0) << listStub.Stderr;
    // The listing must be the same byte for byte, so it cannot mention the file it was read from.
    EXPECT_EQ(listStub.Stdout, listArchive.Stdout);
    EXPECT_TRUE(Has(listStub.Stdout, "oxa_s32.exe"));

    auto r = RunProgram({StowixPath(), "test", in.out});
    EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
    EXPECT_TRUE(Has(r.Stdout, "2 entries OK, 446 bytes, the seal holds")) << r.Stdout;

    // A damaged entry is named; damage outside the archive breaks the seal.
    const Bytes good = ReadFile(in.out);
    const auto blobStart = static_cast<std::size_t>(LayoutOf(in.out).BlobStart);
    const std::size_t archiveSize = ReadFile(in.archive).size();
    Bytes b = good;
    // Three bytes before the end of the archive lies the last entry, oxa.txt, which test must
    // name.
    b.at(blobStart + archiveSize - 3) ^= 0x20;
    WriteFile(in.dir / "bad.exe", b);
    r = RunProgram({StowixPath(), "test", in.dir / "bad.exe"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_TRUE(Has(r.Stderr, "\"oxa.txt\"")) << r.Stderr;
    // Starts again from the good stub, so that the archive is whole and only the seal can notice
    // the change in the data file.
    b = good;
    b.at(blobStart + archiveSize + 5) ^= 0x20;  // the data file
    WriteFile(in.dir / "bad.exe", b);
    r = RunProgram({StowixPath(), "test", in.dir / "bad.exe"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_TRUE(Has(r.Stderr, "bad.exe: damaged setup stub: the seal does not hold")) << r.Stderr;
    // list shows the entries, and a seal that does not hold fails it too.
    r = RunProgram({StowixPath(), "list", in.dir / "bad.exe"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_TRUE(Has(r.Stdout, "oxa.txt")) << r.Stdout;
    EXPECT_TRUE(Has(r.Stderr, "the seal does not hold")) << r.Stderr;

    // Neither an archive nor a stub.
    WriteFile(in.dir / "notes.txt", std::string(100, 'n'));
    r = RunProgram({StowixPath(), "list", in.dir / "notes.txt"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_TRUE(Has(r.Stderr, "notes.txt")) << r.Stderr;
}

// Times later than SOURCE_DATE_EPOCH are lowered to it, and earlier ones are kept. The trees have
// the same contents and differ only in their times, so any difference between the stubs comes from
// the dates.
TEST(Reproducible, TheSameFilesUnderOneSourceDateEpochGiveTheSameStub) {
    ScratchDir dir;
    const long epoch = 1700000000;  // 2023-11-14
    auto makeTree = [&](const std::string& name, long mtime) {
        const std::string root = dir / name;
        std::filesystem::create_directories(root + "/docs");
        WriteFile(root + "/oxa_s32.exe", std::string("#!/bin/sh\necho setup\n"));
        WriteFile(root + "/docs/readme.txt", testsupport::TextLike(5000, 9));
        // The times are set after both files are written, since writing would move them again.
        for (const char* f : {"/oxa_s32.exe", "/docs/readme.txt"}) {
            const struct utimbuf t = {mtime, mtime};
            ::utime((root + f).c_str(), &t);
        }
        return root;
    };
    WriteFile(dir / "data.bin", testsupport::RandomBytes(1000, 2));
    // Creates the archive from inside the tree with -C, so the name of the root stays out of it,
    // then packs it. Both results lie beside the tree and are overwritten by each call.
    auto packTree = [&](const std::string& root, std::vector<std::string> env) {
        const std::string arc = root + ".arc", stub = root + ".setup";
        auto r = RunProgram({StowixPath(), "create", "-C", root, arc, "oxa_s32.exe", "docs"}, "", env);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which a lambda
        // that returns Bytes does not allow.
        EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
        // The data file serves as the stub too: pack takes any bytes as an image, and the same
        // ones in each run keep the comparison fair.
        r = RunProgram({StowixPath(), "pack", "-o", stub, "--archive", arc, "--data", dir / "data.bin", "--stub",
                        dir / "data.bin"});
        EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
        return ReadFile(stub);
    };
    // One day and forty days after the epoch, so both trees have to be lowered to the same time.
    const std::string a = makeTree("a", epoch + 86400), b = makeTree("b", epoch + 40 * 86400);
    const std::vector<std::string> env = {"SOURCE_DATE_EPOCH=" + std::to_string(epoch)};
    const Bytes stubA = packTree(a, env);
    EXPECT_EQ(stubA, packTree(b, env));
    EXPECT_EQ(stubA, packTree(a, env));
    // Without it the dates differ, and so do the stubs; older dates stay.
    EXPECT_NE(packTree(a, {}), packTree(b, {}));
    // One day before the epoch: this time is kept, so the stub must differ from the lowered one.
    const std::string old = makeTree("old", epoch - 86400);
    testsupport::RunResult r;
    EXPECT_NE(packTree(old, env), stubA);
    // An archive written to a pipe is clamped the same way.
    r = RunProgram({"/bin/sh", "-c", "\"$1\" create -C \"$2\" - oxa_s32.exe docs > \"$3\"", "sh", StowixPath(), b,
                    dir / "piped.arc"},
                   "", env);
    ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
    // Needed because the run without the variable has since overwritten a.arc with the real dates.
    packTree(a, env);  // a.arc as made under the epoch, once more
    EXPECT_EQ(ReadFile(dir / "piped.arc"), ReadFile(a + ".arc"));

    // A value that is no number is an error and not ignored, and it leaves no archive behind.
    r = RunProgram({StowixPath(), "create", dir / "x.arc", a}, "", {"SOURCE_DATE_EPOCH=soon"});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_TRUE(Has(r.Stderr, "SOURCE_DATE_EPOCH")) << r.Stderr;
    EXPECT_NE(::access((dir / "x.arc").c_str(), F_OK), 0);
}

}  // namespace stowix
