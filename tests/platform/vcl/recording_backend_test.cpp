// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The recording backend: what it writes, and its script.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/vcl/recording_backend.h"
#include "test_form.h"

namespace stowix {

using TAction = TRecordingBackend::TAction;

TEST(Recording, OperationsWithTheirArguments) {
    RecordingApp f;
    TTestForm& form = f.app.CreateForm<TTestForm>(f.notes);
    form.OnOk = [&] {
        f.app.Screen().SetCursor(crHourGlass);
        form.Label1.SetCaption("One moment please...");
        f.app.ProcessMessages();
        form.Button1.SetEnabled(false);
        form.Canvas.Rectangle(23, 45, 304, 60);
        form.Canvas.Brush.SetColor(clActiveCaption);
        form.Canvas.Rectangle(24, 45, 116, 60);
        EXPECT_EQ(f.app.MessageBox("Caf\xE9 failed", "Setup", MB_ICONEXCLAMATION), IDOK);
        f.app.Terminate();
    };
    f.rec->OnWait(1, TAction::Click("Button1"));
    f.app.Run();
    const std::vector<std::string> want = {
        "Caption Button1 O&k",
        "Caption Button2 Can&cel",
        "Show Form1",
        "Wait",
        "> Click Button1",
        "Cursor -11",
        "Caption Label1 One moment please...",
        "ProcessMessages",
        "Enabled Button1 0",
        "Rectangle 23 45 304 60",
        "Brush clActiveCaption",
        "Rectangle 24 45 116 60",
        "MessageBox Caf\xE9 failed|Setup|48",
        "MessageBoxResult 1",
        "Terminate",
        "Hide Form1",
    };
    EXPECT_EQ(f.rec->Log(), want);
    EXPECT_EQ(f.rec->Drawn(), (std::vector<TRecordedRect>{{23, 45, 304, 60, clWhite}, {24, 45, 116, 60, clActiveCaption}}));
}

TEST(Recording, ScriptedInputArrivesAtTheChosenProcessMessages) {
    // Clicks nested inside a running handler: the 3rd ProcessMessages of the
    // run delivers a second OK press (which the handler must not restart),
    // the 5th the close box.
    RecordingApp f;
    TTestForm& form = f.app.CreateForm<TTestForm>(f.notes);
    int depth = 0, maxDepth = 0;
    std::vector<int> pumpsAtClose;
    form.OnOk = [&] {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        if (depth == 1)
            for (int i = 0; i < 6 && !f.app.Terminated(); ++i) f.app.ProcessMessages();
        --depth;
    };
    f.rec->OnWait(1, TAction::Click("Button1"))
        .OnProcessMessages(3, TAction::Click("Button1"))
        .OnProcessMessages(5, TAction::CloseBox())
        .OnProcessMessages(5, TAction::Call([&] { pumpsAtClose.push_back(f.rec->ProcessMessagesCount()); }));
    f.app.Run();
    EXPECT_EQ(maxDepth, 2);  // the nested click ran inside the first
    EXPECT_EQ(std::count(f.notes.begin(), f.notes.end(), "click Button1"), 2);
    EXPECT_EQ(pumpsAtClose, std::vector<int>{5});
    // The quit that the close box posts is taken by the same pass that
    // delivered it, so the handler's loop stops after the 5th.
    EXPECT_EQ(f.rec->ProcessMessagesCount(), 5);
    EXPECT_TRUE(f.app.Terminated());
}

TEST(Recording, MessageBoxAnswersByText) {
    RecordingApp f;
    f.app.CreateForm<TTestForm>(f.notes);
    f.rec->OnMessageBox("disk", IDCANCEL).OnMessageBox("again", IDRETRY);
    EXPECT_EQ(f.app.MessageBox("Insert disk 2", "Setup", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(f.app.MessageBox("Insert disk 3", "Setup", MB_OKCANCEL), IDOK);  // answer used up: default
    EXPECT_EQ(f.app.MessageBox("Try again?", "Setup", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(f.app.MessageBox("Sure?", "Setup", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

TEST(Recording, ABoxKeepsItsCauseApartFromItsText) {
    // The answer is found by the text alone; the cause is recorded behind
    // the flags, and a box without one looks as ever.
    RecordingApp f;
    f.app.CreateForm<TTestForm>(f.notes);
    f.rec->OnMessageBox("room", IDCANCEL);
    EXPECT_EQ(f.app.MessageBox("Disk full", "Setup", MB_OKCANCEL, "/tmp/x: no room: 9 bytes needed, 1 free"), IDOK);
    EXPECT_EQ(f.app.MessageBox("Disk full", "Setup", MB_OK), IDOK);
    EXPECT_EQ(f.rec->Lines("MessageBox "),
              (std::vector<std::string>{"MessageBox Disk full|Setup|1|/tmp/x: no room: 9 bytes needed, 1 free",
                                        "MessageBox Disk full|Setup|0"}));
}

TEST(Recording, ClicksAreBlockedWhileAMessageBoxShows) {
    RecordingApp f;
    TTestForm& form = f.app.CreateForm<TTestForm>(f.notes);
    bool called = false;
    form.OnOk = [&] {
        f.app.MessageBox("first", "Setup", MB_OK);
        f.app.Terminate();
    };
    f.rec->OnWait(1, TAction::Click("Button1"))
        .OnMessageBox("first", IDOK, {TAction::Click("Button2"), TAction::Call([&] { called = true; })});
    f.app.Run();
    EXPECT_TRUE(called);
    EXPECT_EQ(std::count(f.notes.begin(), f.notes.end(), "click Button2"), 0);
}

TEST(Recording, ExposeRestoresTheWindowUntilTheNextDrawing) {
    RecordingApp f;
    TTestForm& form = f.app.CreateForm<TTestForm>(f.notes);
    form.OnOk = [&] {
        form.Canvas.Brush.SetColor(clActiveCaption);
        form.Canvas.Rectangle(24, 45, 118, 60);
        f.app.ProcessMessages();  // 1st: covered and uncovered
        EXPECT_TRUE(f.rec->Drawn().empty());
        form.Canvas.Rectangle(24, 45, 120, 60);
        f.app.Terminate();
    };
    f.rec->OnWait(1, TAction::Click("Button1")).OnProcessMessages(1, TAction::Expose());
    f.app.Run();
    EXPECT_EQ(f.rec->Drawn(), (std::vector<TRecordedRect>{{24, 45, 120, 60, clActiveCaption}}));
}

TEST(Recording, TheEndOfTheScriptIsTheCloseBox) {
    RecordingApp f;
    f.app.CreateForm<TTestForm>(f.notes);
    f.rec->OnWait(3, TAction::Expose());
    f.app.Run();  // waits 1 and 2 idle, 3 exposes, 4 has nothing left: closed
    EXPECT_EQ(f.rec->Lines("Wait").size(), 4u);
    EXPECT_EQ(f.rec->Lines("> Close").size(), 1u);
    EXPECT_TRUE(f.app.Terminated());
}

TEST(Recording, MessageProcessingLinesCanBeLeftOut) {
    RecordingApp f;
    f.rec->RecordMessageProcessing(false);
    for (int i = 0; i < 1000; ++i) f.app.ProcessMessages();
    EXPECT_TRUE(f.rec->Log().empty());
    EXPECT_EQ(f.rec->ProcessMessagesCount(), 1000);
}

TEST(Recording, AnIdleLoopWithoutAWindowFailsInsteadOfHanging) {
    RecordingApp f;
    TTestForm& form = f.app.CreateForm<TTestForm>(f.notes);
    form.OnOk = [&] { f.app.Backend().HideForm(form); };  // gone, but not terminated
    f.rec->OnWait(1, TAction::Click("Button1"));
    EXPECT_THROW(f.app.Run(), std::logic_error);
}

}  // namespace stowix

namespace stowix {

// The application hands every backend the licence cleaned; an unscripted
// licence is declined, a scripted one answered once.
TEST(Recording, LicenceCleanedAndAnsweredAsScripted) {
    RecordingApp f;
    f.rec->OnLicence(true);
    EXPECT_TRUE(f.app.ShowLicence("Setup - Licence", "Use it.\r\n\x1b[2J\tfree\xFF"));
    EXPECT_FALSE(f.app.ShowLicence("Setup - Licence", "again"));
    EXPECT_EQ(f.rec->LogText(),
              "Licence Setup - Licence|Use it.|?[2J    free\xEF\xBF\xBD\nLicenceResult 1\n"
              "Licence Setup - Licence|again\nLicenceResult 0\n");
}

}  // namespace stowix
