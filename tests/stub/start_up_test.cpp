// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>

#include "tests/stub/stub_fixture.h"
#include "tests/support/dialog_geometry.h"

namespace stowix {

using namespace stubtest;
using testsupport::FromString;
using testsupport::Exists;
using Action = TRecordingBackend::TAction;

namespace {
// Texts 9 and 10 stay empty, as ExampleTexts leaves them, so MakeStubFile fills in the blob sizes.
// Text 1 ends up on Button2, 2 on Label1 and 8 on the window.
payload::ConfigTexts OwnTexts() {
    payload::ConfigTexts t = ExampleTexts();
    t[1] = "&Quit";
    t[2] = "Prepares files.";
    t[8] = "My Setup";
    return t;
}

// The archive holds only a.txt, so pressing OK ends in the launch error that the Enter test
// expects. Other tests count on the sizes: 5 bytes of image, and 4 of "data" before the trailer.
Bytes SmallStub() {
    return MakeStubFile(FromString("IMAGE"), OwnTexts(), MakeArchive({{"a.txt", FromString("hello")}}, 0),
                        FromString("data"));
}
}  // namespace

// The window is laid out as written down in dialog_geometry.h: each
// control where it must be, all inside the client area, none over another,
// and the picture as large as its control.
TEST(StartUp, WindowHasTheDialogsGeometry) {
    StubRun run;
    run.WriteStub(SmallStub());
    run.Create();
    TForm1& f = run.Form();
    EXPECT_EQ(f.ClientWidth, testsupport::kDialogClientWidth);
    EXPECT_EQ(f.ClientHeight, testsupport::kDialogClientHeight);
    EXPECT_EQ(f.Position, TPosition::poScreenCenter);
    EXPECT_EQ(f.BorderStyle, TBorderStyle::bsDialog);
    EXPECT_EQ(f.Color, clWhite);
    EXPECT_EQ(f.ActiveControl, &f.Button1);
    // With equal counts and a lookup by name for each table row, a control added to the window but
    // not to the table fails the test too.
    ASSERT_EQ(f.Controls().size(), testsupport::kDialogControls.size());
    for (const testsupport::DialogBox& want : testsupport::kDialogControls) {
        SCOPED_TRACE(want.Name);
        const TControl* c = nullptr;
        for (const TControl* k : f.Controls())
            if (k->Name.view() == want.Name) c = k;
        ASSERT_NE(c, nullptr);
        EXPECT_EQ((std::array<int, 4>{c->Left, c->Top, c->Width, c->Height}),
                  (std::array<int, 4>{want.Left, want.Top, want.Width, want.Height}));
        EXPECT_GE(want.Left, 0);
        EXPECT_GE(want.Top, 0);
        EXPECT_LE(want.Right(), testsupport::kDialogClientWidth);
        EXPECT_LE(want.Bottom(), testsupport::kDialogClientHeight);
        for (const testsupport::DialogBox& other : testsupport::kDialogControls) {
            if (other.Name == want.Name) continue;
            // Two boxes are apart when one ends at or before the other's start on either axis, so
            // touching edges pass: 10 to 20 beside 20 to 30 is no overlap.
            EXPECT_TRUE(want.Right() <= other.Left || other.Right() <= want.Left || want.Bottom() <= other.Top ||
                        other.Bottom() <= want.Top)
                << "overlaps " << other.Name;
        }
    }
    EXPECT_TRUE(f.Image1.AutoSize);
    EXPECT_EQ(f.Image1.Picture.Width(), f.Image1.Width);
    EXPECT_EQ(f.Image1.Picture.Height(), f.Image1.Height);
    EXPECT_TRUE(f.Label1.WordWrap);
    EXPECT_TRUE(f.Button1.Default);
}

TEST(StartUp, ShowsTheConfiguredTextsThenCancelEnds) {
    StubRun run;
    run.WriteStub(SmallStub());
    // Planted in the shared directory: Cancel leaves it alone.
    testsupport::WriteFile(run.Temp("oxasetup.bat"), std::string("x"));
    run.Create();
    // The private folder is made by the run, not before.
    EXPECT_EQ(run.State().TempBase, run.TempDir());
    EXPECT_FALSE(run.State().HasRunFolder());
    // The 5 bytes of "IMAGE" come first and the encoded texts follow, so the first blob starts at
    // the sum of both lengths.
    EXPECT_EQ(run.State().BlobStart, 5 + static_cast<int32_t>(payload::EncodeTexts(run.State().ConfigText).size()));
    run.Rec().OnWait(1, Action::Click("Button2"));
    run.RunToEnd();
    // Order counts here: the stored captions come first, then the configured ones, and both before
    // Show, so the window appears with the configured texts.
    EXPECT_EQ(Only(run.Rec(), {"Caption", "Show", "Terminate", "Hide"}),
              (std::vector<std::string>{"Caption Form1 PreSetup", "Caption Button1 O&k", "Caption Button2 Abbr",
                                        "Caption Form1 My Setup", "Caption Label1 Prepares files.",
                                        "Caption Button2 &Quit", "Show Form1", "Terminate", "Hide Form1"}));
    EXPECT_TRUE(Exists(run.Temp("oxasetup.bat")));
    EXPECT_EQ(run.State().ExitStatus, exit_status::Cancelled);
    EXPECT_TRUE(Only(run.Rec(), {"MessageBox", "Cursor", "Rectangle"}).empty());
}

TEST(StartUp, EscapeDoesNothingAndEnterStartsTheRun) {
    StubRun run;
    run.WriteStub(SmallStub());
    run.Create();
    // The second action runs only if the loop waits again, so an Escape that closed the window
    // would leave Enter unpressed and the message box below missing.
    run.Rec().OnWait(1, Action::PressKey('\x1b')).OnWait(2, Action::PressKey('\r'));
    run.RunToEnd();
    // Escape is not Cancel; Enter presses OK, whose run ends in the launch
    // error (the archive holds no setup program).
    EXPECT_EQ(run.Rec().Lines("MessageBox ").size(), 1u);
    EXPECT_EQ(run.Rec().Lines("MessageBox ")[0].rfind("MessageBox Error during launching oxa_s??.exe! Error-Code:_2|Setup|48|", 0), 0u);
}

TEST(StartUp, InvalidPayloadEndsWithoutAWindow) {
    Bytes good = SmallStub();
    const std::size_t n = good.size();
    Bytes badCheck = good;
    // Offsets from the end follow MakeStubFile: n - 4 to n - 2 hold B0, B1 and B2, and n - 1 holds
    // the check byte.
    badCheck.at(n - 1) = 221;
    Bytes pastEnd = good;  // an image length beyond the file
    pastEnd.at(n - 3) = 0xFF;
    Bytes cutTexts = good;  // the image length points into the last text bytes
    {
        // The last 8 bytes are "data" and the trailer, 4 each, so an image length of size - 8
        // leaves only those 8 to read the texts from.
        const auto t = payload::Trailer::ForImageLength(static_cast<int64_t>(good.size()) - 8);
        cutTexts.at(n - 4) = t.B0;
        cutTexts.at(n - 3) = t.B1;
        cutTexts.at(n - 2) = t.B2;
    }
    // The two-byte file ends in 0xDE, which is 222, so its check byte is right and only its length
    // is wrong. With write false the path has no file at all.
    struct Case {
        const char* what;
        Bytes file;
        bool write;
    } cases[] = {
        {"check byte not 222", badCheck, true},
        {"image length past the end", pastEnd, true},
        {"file ends inside the texts", cutTexts, true},
        {"shorter than a trailer", FromString("\x01\xDE"), true},
        {"empty file", Bytes{}, true},
        {"no file", Bytes{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StubRun run;
        if (c.write) run.WriteStub(c.file);
        testsupport::WriteFile(run.Temp("oxa.dat"), std::string("old"));
        run.RunToEnd();
        EXPECT_TRUE(run.Rec().Lines("Show").empty());
        EXPECT_TRUE(run.Rec().Lines("MessageBox ").empty());
        EXPECT_EQ(run.Rec().Lines("Terminate").size(), 1u);
        EXPECT_EQ(run.State().ExitStatus, exit_status::Error);
        // Nothing of the shared directory is touched.
        EXPECT_TRUE(Exists(run.Temp("oxa.dat")));
    }
}

TEST(StartUp, TrailerImageLengthAddsTheLastByteUnchanged) {
    // b2 above 9 still adds: 0, 0, 255 gives an image of 255 bytes.
    Bytes image(255, 'I');
    Bytes f = MakeStubFile(image, ExampleTexts(), FromString("A"), FromString("B"));
    // The three length bytes become another split of the same 255; the check byte after them
    // stays.
    f[f.size() - 4] = 0;
    f[f.size() - 3] = 0;
    f[f.size() - 2] = 255;
    StubRun run;
    run.WriteStub(f);
    run.Create();
    // Text 8 and both one-byte sizes come back right only if the texts are looked for at offset
    // 255, just behind the image.
    EXPECT_EQ(run.State().ConfigText[8], "PreSetup");
    EXPECT_EQ(run.State().Blob1Size, 1);
    EXPECT_EQ(run.State().Blob2Size, 1);
}

TEST(StartUp, SizeThatIsNotANumberShowsTheConversionError) {
    payload::ConfigTexts t = OwnTexts();
    // Since this is not empty, MakeStubFile keeps it instead of writing the real size, 1.
    t[9] = "12x";
    StubRun run;
    run.WriteStub(MakeStubFile(FromString("IMG"), t, FromString("A"), FromString("B")));
    run.RunToEnd();
    // The box bears the application title set in StubRun::Create, not the "My Setup" of text 8.
    EXPECT_EQ(run.Rec().Lines("MessageBox "),
              (std::vector<std::string>{"MessageBox '12x' is not a valid integer value|PreSetup|16"}));
    // The window shows its stored texts: nothing after the conversion ran.
    EXPECT_TRUE(run.Rec().Lines("Caption Label1").empty());
    EXPECT_EQ(run.Rec().Lines("Caption Button2"), (std::vector<std::string>{"Caption Button2 Abbr"}));
    EXPECT_EQ(run.Rec().Lines("Show").size(), 1u);
    EXPECT_EQ(run.State().Blob1Size, 0);
}

TEST(StartUp, EmptyTextsAreValid) {
    payload::ConfigTexts t = ExampleTexts();
    t[1] = "";
    t[4] = "";
    StubRun run;
    run.WriteStub(MakeStubFile(FromString("IMG"), t, FromString("A"), FromString("B")));
    run.Create();
    EXPECT_EQ(run.Form().Button2.Caption(), "");
    // An empty text still takes its place, so later ones keep their numbers: text 5 follows the
    // empty 4 and must come back as written.
    EXPECT_EQ(run.State().ConfigText[5], payload::DefaultTexts()[5]);
}

}  // namespace stowix
