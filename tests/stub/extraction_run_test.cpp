// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sys/stat.h>

#include "platform/rtl/streams.h"
#include "tests/stub/stub_fixture.h"

namespace stowix {

using namespace stubtest;
using testsupport::FromString;
using testsupport::Exists;
using Action = TRecordingBackend::TAction;

namespace {
Bytes Padded(Bytes b, std::size_t size) {
    b.resize(size, 0);
    return b;
}

// Three run-length entries, each one buffer refill and so one progress
// event; data with runs so that the method is kept.
Bytes ThreeEntryArchive() {
    std::vector<FileEntry> entries;
    for (int i = 0; i < 3; ++i) {
        Bytes data;
        for (int k = 0; k < 300; ++k) data.insert(data.end(), 10, static_cast<uint8_t>('a' + (k + i) % 26));
        entries.push_back({"part" + std::to_string(i) + ".txt", data});
    }
    return MakeArchive(entries, 1);
}

std::vector<std::string> RunWithOk(StubRun& run) {
    run.Create();
    run.Rec().RecordMessageProcessing(false);
    run.Rec().OnWait(1, Action::Click("Button1"));
    run.RunToEnd();
    return run.Rec().Log();
}

// A box's line: its text, caption and flags, then its cause line, which
// holds causePart.
void ExpectBox(const std::string& line, const std::string& box, const std::string& causePart) {
    EXPECT_EQ(line.substr(0, box.size() + 1), box + "|") << line;
    EXPECT_NE(line.find(causePart, box.size()), std::string::npos) << line << "\nwants: " << causePart;
}

void ExpectOneBox(const std::vector<std::string>& lines, const std::string& box, const std::string& causePart) {
    ASSERT_EQ(lines.size(), 1u);
    ExpectBox(lines[0], box, causePart);
}

}  // namespace

TEST(ExtractionRun, StripRectanglesOfCopyAndExpansion) {
    // Blob 1: 48,000 bytes (an archive padded with zeros, which end it), blob
    // 2: 2,000. Copy: reads of 2,049 give F = 2049/50000, 4098/50000, ...;
    // expansion: x = 24000/48000 = 0.5, then 1.0, then past the end.
    StubRun run;
    const Bytes blob1 = Padded(ThreeEntryArchive(), 48000);
    run.WriteStub(MakeStubFile(FromString("IMAGE"), ExampleTexts(), blob1, Bytes(2000, 'd')));
    run.State().Keep = true;
    RunWithOk(run);
    std::vector<std::string> copy;
    int copied = 0;
    for (int block = 0; copied <= 48000; ++block) {
        copied += 2049;
        copy.push_back("Rectangle 24 45 " + std::to_string(23 + static_cast<int>(std::nearbyint(copied * 280.0 / 3 / 50000))) + " 60");
    }
    ASSERT_EQ(copy.size(), 24u);  // 48,000 = 23 blocks of 2,049 and a last one
    EXPECT_EQ(copy.front(), "Rectangle 24 45 27 60");
    EXPECT_EQ(copy.back(), "Rectangle 24 45 115 60");
    copy.push_back("Rectangle 24 45 119 60");  // blob 2, one block: F = (49176 + 2049) / 50000

    std::vector<std::string> expected = {"Cursor -11", "Caption Label1 One moment please...", "Enabled Button1 0",
                                         "Enabled Button2 0", "Rectangle 23 45 304 60", "Brush clActiveCaption"};
    expected.insert(expected.end(), copy.begin(), copy.end());
    expected.insert(expected.end(), {"Rectangle 24 45 210 60", "Rectangle 24 45 303 60", "Rectangle 23 45 303 60"});
    EXPECT_EQ(Only(run.Rec(), {"Cursor -11", "Caption Label1", "Enabled", "Rectangle", "Brush"}).size(),
              expected.size() + 1);  // and the start-up caption of Label1
    auto shown = Only(run.Rec(), {"Cursor -11", "Caption Label1 One", "Enabled", "Rectangle", "Brush"});
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(testsupport::ReadFile(run.Private("part2.txt")).size(), 3000u);
}

TEST(ExtractionRun, TinyBlobsDrawFarPastTheStrip) {
    // Blobs much smaller than a block: F = 2049 / 30 at the first block.
    StubRun run;
    const Bytes blob1 = MakeArchive({}, 0);  // 21 bytes
    run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(), blob1, Bytes(9, 'x')));
    RunWithOk(run);
    auto rects = run.Rec().Lines("Rectangle 24");
    ASSERT_GE(rects.size(), 2u);
    EXPECT_EQ(rects[0], "Rectangle 24 45 " + std::to_string(23 + static_cast<int>(std::nearbyint((21 + 9 + 4) * 280.0 / 3 / 30))) + " 60");
}

TEST(ExtractionRun, CopiesBothBlobsExactly) {
    // Sizes at a block boundary end with a block that writes nothing; a blob
    // of 0 bytes gives an empty file.
    struct Case {
        std::size_t size1, size2;
    } cases[] = {{2049 * 2, 2049}, {4097, 0}, {21, 15000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size1);
        StubRun run;
        const Bytes blob1 = Padded(MakeArchive({{"f.txt", FromString("abc")}}, 0), c.size1);
        const Bytes blob2 = testsupport::RandomBytes(c.size2, 7);
        run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(), blob1, blob2));
        // Keep the copies: the window's end removes oxa.dat, and the launch
        // error path removes zdata1.dsk.
        run.Create();
        run.Rec().OnWait(1, Action::Click("Button1"));
        run.Rec().OnMessageBox("Error during launching", IDOK, {Action::Call([&] {
            EXPECT_EQ(testsupport::ReadFile(run.Private("oxa.dat")), blob1);
            EXPECT_EQ(testsupport::ReadFile(run.Private("zdata1.dsk")), blob2);
        })});
        run.RunToEnd();
        EXPECT_EQ(run.Rec().Lines("MessageBox Error during launching").size(), 1u);
        EXPECT_TRUE(run.Rec().Lines("MessageBox File").empty());
    }
}

TEST(ExtractionRun, CopyFailureIsReportedAndTheExpansionStillTried) {
    const Bytes archive = MakeArchive({{"f.txt", FromString("abc")}}, 0);
    struct Case {
        const char* what;
        std::string size1, size2;
        bool expands;  // the archive is complete in oxa.dat
    } cases[] = {
        {"blob 2 runs past the file", std::to_string(archive.size()), "99999999", true},
        {"blob 1 runs past the file (all it read is written)", "99999999", "0", true},
        {"sizes add up to nothing", "0", "0", false},
        {"a negative size", std::to_string(archive.size()), "-5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        payload::ConfigTexts t = ExampleTexts();
        t[9] = c.size1;
        t[10] = c.size2;
        StubRun run;
        run.WriteStub(MakeStubFile(FromString("IMG"), t, archive, FromString("DATA")));
        // No seal is present, so the real check lets the run go on: this is
        // the copy step's own handling.
        RunWithOk(run);
        auto boxes = run.Rec().Lines("MessageBox ");
        ASSERT_GE(boxes.size(), 2u);
        ExpectBox(boxes[0], "MessageBox File corrupted! Try download again!|Invalid file|0",
                  std::string(c.expands ? "stub.exe: the program's own file ends early" : "stub.exe: the payload's sizes are damaged"));
        if (c.expands) {
            // Expanded, then the launch finds no setup program.
            ExpectBox(boxes[1], "MessageBox Error during launching oxa_s??.exe! Error-Code:_2|Setup|48",
                      "/oxa_s16.exe: No such file or directory");
        } else {
            ExpectBox(boxes[1], "MessageBox Error decompressing temporary files. C:\\temp full or some files write "
                                "protected.|Setup|48", "oxa.dat\": No such file or directory");
        }
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(run.SharedHoldsOnly({}));
        EXPECT_EQ(run.State().ExitStatus, exit_status::Error);
    }
}

TEST(ExtractionRun, ExpansionFailureShowsTextFiveAndRemovesThePrivateFolder) {
    payload::ConfigTexts t = ExampleTexts();
    t[5] = "Cannot expand.";
    StubRun run;
    // Blob 1 is no archive.
    run.WriteStub(MakeStubFile(FromString("IMG"), t, Bytes(100, 'x'), FromString("DATA")));
    // Names of the run planted in the shared directory are never touched.
    const std::vector<std::string> planted = {"oxa3.bmp", "setup.inf", "oxa_s32.exe", "oxasetup.bat", "zdata1.dsk"};
    for (const auto& name : planted) testsupport::WriteFile(run.Temp(name), std::string("old"));
    run.Create();
    run.Rec().OnWait(1, Action::Click("Button1"));
    std::string folder;
    run.Rec().OnMessageBox("Cannot expand.", IDOK, {Action::Call([&] {
        // The box shows before the deletion, with the arrow cursor back.
        EXPECT_EQ(run.Rec().Cursor(), crDefault);
        folder = run.State().RunFolder.HostPath();
        EXPECT_TRUE(Exists(run.Private("zdata1.dsk")));
    })});
    run.RunToEnd();
    ExpectOneBox(run.Rec().Lines("MessageBox "), "MessageBox Cannot expand.|Setup|48",
                 "/oxa.dat: Can't recognize compressed file header");
    ASSERT_FALSE(folder.empty());
    EXPECT_FALSE(Exists(folder));
    EXPECT_TRUE(run.SharedHoldsOnly(planted));
    for (const auto& name : planted) EXPECT_EQ(testsupport::ReadFile(run.Temp(name)), FromString("old"));
    auto tail = Only(run.Rec(), {"Close", "Terminate"});
    EXPECT_EQ(tail, (std::vector<std::string>{"Close Form1", "Terminate"}));
    // No full strip, no launch.
    EXPECT_TRUE(run.Rec().Lines("Rectangle 23 45 303 60").empty());
    EXPECT_EQ(run.State().ExitStatus, exit_status::Error);
}

TEST(ExtractionRun, FailedFirstExpansionIsTriedOnceMore) {
    // Two entries; while the first attempt expands the first one, the
    // second's data in oxa.dat is spoiled (its checksum fails), and put back
    // while the second attempt expands the first entry. The count of the
    // progress goes on: events 1 and 2 are the first attempt, 3 and 4 the
    // second.
    Bytes a, b;
    for (int k = 0; k < 300; ++k) {
        a.insert(a.end(), 10, static_cast<uint8_t>('a' + k % 26));
        b.insert(b.end(), 10, static_cast<uint8_t>('A' + k % 26));
    }
    const Bytes archive = MakeArchive({{"a.txt", a}, {"b.txt", b}}, 1);
    StubRun run;
    run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(), archive, FromString("DATA")));
    run.Create();
    run.Rec().RecordMessageProcessing(false);
    run.Rec().OnWait(1, Action::Click("Button1"));
    bool spoiled = false, restored = false;
    run.State().Keep = true;
    auto poke = [&](uint8_t delta) {
        int fd = ::open(run.Private("oxa.dat").c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        const off_t at = static_cast<off_t>(archive.size()) - 10;
        uint8_t v = 0;
        ASSERT_EQ(::pread(fd, &v, 1, at), 1);
        v = static_cast<uint8_t>(v + delta);
        ASSERT_EQ(::pwrite(fd, &v, 1, at), 1);
        ::close(fd);
    };
    for (int n = 1; n < 400; ++n)
        run.Rec().OnProcessMessages(n, Action::Call([&] {
            if (!spoiled && run.State().Blob1Copied == 24000) {
                poke(1);
                spoiled = true;
            }
            if (spoiled && !restored && run.State().Blob1Copied == 72000) {
                poke(255);
                restored = true;
            }
        }));
    run.RunToEnd();
    EXPECT_TRUE(spoiled);
    EXPECT_TRUE(restored);
    EXPECT_EQ(testsupport::ReadFile(run.Private("b.txt")), b);
    // Succeeded: no ConfigText 5 box, the full strip, then the launch error.
    ExpectOneBox(run.Rec().Lines("MessageBox "), "MessageBox Error during launching oxa_s??.exe! Error-Code:_2|Setup|48",
                 "/oxa_s16.exe: No such file or directory");
    EXPECT_EQ(run.Rec().Lines("Rectangle 23 45 303 60").size(), 1u);
}

TEST(ExtractionRun, SecondOkPressDuringTheRunStartsNothing) {
    StubRun run;
    run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(), MakeArchive({}, 0), FromString("DATA")));
    run.Create();
    // Pump 1 is start-up's; pump 2 is the run's first, with OK still enabled.
    run.Rec().OnWait(1, Action::Click("Button1")).OnProcessMessages(2, Action::Click("Button1"));
    run.RunToEnd();
    EXPECT_EQ(run.Rec().Lines("> Click Button1").size(), 2u);
    EXPECT_EQ(run.Rec().Lines("Cursor -11").size(), 1u);
    EXPECT_EQ(run.Rec().Lines("MessageBox ").size(), 1u);
}

TEST(ExtractionRun, WindowCoveredDuringTheRunShowsOnlyTheLatestRectangle) {
    StubRun run;
    run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(), Padded(ThreeEntryArchive(), 48000), Bytes(10, 'x')));
    run.Create();
    run.Rec().OnWait(1, Action::Click("Button1"));
    // Uncovered while the launch-error box shows: nothing of the strip stays.
    run.Rec().OnMessageBox("Error during", IDOK, {Action::Expose(), Action::Call([&] {
        EXPECT_TRUE(run.Rec().Drawn().empty());
    })});
    run.RunToEnd();
    EXPECT_EQ(run.Rec().Lines("> Expose").size(), 1u);
}

TEST(ExtractionRun, BlobEndingExactlyAtTheFileEndStops) {
    // Blob 2's size takes in the trailer, so the last read ends at the end of
    // the file without going past the size: the next read delivers nothing,
    // which ends the copy (instead of reading nothing forever).
    const Bytes archive = MakeArchive({{"f.txt", FromString("abc")}}, 0);
    const Bytes data = FromString("DATA");
    payload::ConfigTexts t = ExampleTexts();
    t[9] = std::to_string(archive.size());
    t[10] = std::to_string(data.size() + 4);
    StubRun run;
    const Bytes file = MakeStubFile(FromString("IMG"), t, archive, data);
    run.WriteStub(file);
    run.Create();
    run.Rec().OnWait(1, Action::Click("Button1"));
    run.Rec().OnMessageBox("Error during launching", IDOK, {Action::Call([&] {
        EXPECT_EQ(testsupport::ReadFile(run.Private("zdata1.dsk")), Bytes(file.end() - 8, file.end()));
    })});
    run.RunToEnd();
    ExpectOneBox(run.Rec().Lines("MessageBox "), "MessageBox Error during launching oxa_s??.exe! Error-Code:_2|Setup|48",
                 "/oxa_s16.exe: No such file or directory");
}

TEST(ExtractionRun, PreparationFailuresEndTheRunBeforeTheCopy) {
    // Each ends with one box and exit status 1, starts nothing and leaves
    // nothing behind; below the box's text comes what happened.
    const std::string fileFive = "MessageBox Error decompressing temporary files. C:\\temp full or some files write "
                                 "protected.|Setup|48";
    struct Case {
        const char* what;
        std::function<void(StubRun&)> arrange;
        std::vector<FileEntry> entries;
        std::string box;
        std::string cause;  // a part of the box's cause line
    } cases[] = {
        {"a broken seal", [](StubRun& r) { r.State().SealOf = [](TStream&) {
             payload::SealCheck c;
             c.State = payload::SealState::Broken;
             c.Why = "a test's cause";
             return c;
         }; },
         {}, "MessageBox File corrupted! Try download again!|Invalid file|0",
         ": the seal does not hold: a test's cause (download it again)"},
        {"no room for both blobs", [](StubRun& r) { r.State().FreeSpaceOf = [](const ShortString&) { return int64_t{100}; }; },
         {}, fileFive, ": not enough room: 3129 bytes needed, 100 free"},
        {"an entry that cannot be created", nullptr,
         {{"clash", FromString("a file")}, {"clash\\inner.txt", FromString("under a file")}}, fileFive, "clash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StubRun run;
        auto entries = c.entries;
        entries.push_back({"oxa_s32.exe", SetupScript("oxa_s32.exe", run.Log())});
        run.WriteStub(MakeStubFile(FromString("IMG"), ExampleTexts(), MakeArchive(entries, 0), Bytes(3000, 'd')));
        run.Create();
        if (c.arrange) c.arrange(run);
        run.Rec().OnWait(1, Action::Click("Button1"));
        run.RunToEnd();
        ExpectOneBox(run.Rec().Lines("MessageBox "), c.box, c.cause);
        EXPECT_EQ(run.State().ExitStatus, exit_status::Error);
        EXPECT_FALSE(run.State().Launched);
        EXPECT_FALSE(Exists(run.Log()));
        EXPECT_FALSE(run.State().HasRunFolder());
        EXPECT_TRUE(run.State().Cause.empty());  // shown once, then gone
        EXPECT_TRUE(run.SharedHoldsOnly({}));
    }
}

}  // namespace stowix
