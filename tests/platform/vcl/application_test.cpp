// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The application object: creation, the message loop, termination, the
// error report, closing, destruction.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/vcl/recording_backend.h"
#include "test_form.h"

namespace stowix {

namespace {


// Runs the application object against a recording backend, with no real window. A test creates the
// form, queues user actions with OnWait, calls Run, and then compares two records: the notes
// written by the form's handlers and the log of backend calls. This helper installs extra code for
// the form's creation in a static member of TTestForm, so it must exist before CreateForm, and its
// destructor clears the member to keep the code out of later tests.
struct CreateExtra {
    explicit CreateExtra(std::function<void()> f) { TTestForm::OnCreateExtra = std::move(f); }
    ~CreateExtra() { TTestForm::OnCreateExtra = nullptr; }
};

}  // namespace

TEST(Application, LifeCycleFromCreateToDestroy) {
    RecordingApp f;
    f.app.SetTitle("PreSetup");
    TTestForm& form = f.app.CreateForm<TTestForm>(f.notes);
    EXPECT_EQ(f.app.MainForm(), &form);
    EXPECT_EQ(f.notes, (std::vector<std::string>{"create"}));
    // Queued before Run, because Run returns only once the application has terminated; the action
    // is played at the first wait.
    f.rec->OnWait(1, TRecordingBackend::TAction::Click("Button2"));
    f.app.Run();
    EXPECT_TRUE(f.app.Terminated());
    EXPECT_EQ(f.notes, (std::vector<std::string>{"create", "click Button2"}));
    // Run hides the form but leaves it alive, so "destroy" is noted only here and MainForm turns
    // null.
    f.app.DestroyForms();
    EXPECT_EQ(f.notes.back(), "destroy");
    EXPECT_EQ(f.app.MainForm(), nullptr);
    const std::vector<std::string> want = {"Title PreSetup", "Caption Button1 O&k", "Caption Button2 Can&cel",
                                           "Show Form1",     "Wait",                "> Click Button2",
                                           "Terminate",      "Hide Form1"};
    // The whole log is compared in order, so one more backend call during this life cycle fails
    // the test.
    EXPECT_EQ(f.rec->Log(), want);
}

TEST(Application, QuitIsTakenOnlyByTheNextMessageProcessing) {
    RecordingApp f;
    f.app.CreateForm<TTestForm>(f.notes);
    f.app.Terminate();
    // Terminate merely posts the request; the flag changes when messages are next processed.
    EXPECT_FALSE(f.app.Terminated());
    f.app.ProcessMessages();
    EXPECT_TRUE(f.app.Terminated());
    // A handler that goes on after that still gets its messages handled
    // (repaints), and the state stays terminated.
    const int pumps = f.rec->ProcessMessagesCount();
    f.app.ProcessMessages();
    EXPECT_EQ(f.rec->ProcessMessagesCount(), pumps + 1);
    EXPECT_TRUE(f.app.Terminated());
}

TEST(Application, TerminateDuringCreateEndsWithoutShowingTheWindow) {
    RecordingApp f;
    CreateExtra extra([&f] { f.app.Terminate(); });
    f.app.CreateForm<TTestForm>(f.notes);
    // The request made during creation is still pending here, and Run must take it before showing
    // the form.
    f.app.Run();
    EXPECT_TRUE(f.rec->Lines("Show").empty());
    f.app.DestroyForms();
    EXPECT_EQ(f.notes, (std::vector<std::string>{"create", "destroy"}));
}

TEST(Application, ExceptionsFromHandlersGoToTheErrorReport) {
    RecordingApp f;
    f.app.SetTitle("PreSetup");
    // CreateForm must catch this itself and still return the form, or the test would end at the
    // next line.
    CreateExtra extra([] { throw std::runtime_error("'x' is not a valid integer value"); });
    TTestForm& form = f.app.CreateForm<TTestForm>(f.notes);
    EXPECT_EQ(f.rec->Lines("MessageBox "),
              (std::vector<std::string>{"MessageBox 'x' is not a valid integer value|PreSetup|16"}));
    // Creation went on: the form is the main form and runs.
    EXPECT_EQ(f.app.MainForm(), &form);
    form.OnOk = [] { throw std::runtime_error("boom"); };
    f.rec->OnWait(1, TRecordingBackend::TAction::PressKey('\r'));
    f.app.Run();  // the failed click is reported; the end of the script closes
    EXPECT_EQ(f.rec->Lines("MessageBox ").back(), "MessageBox boom|PreSetup|16");
    EXPECT_TRUE(f.app.Terminated());
}

TEST(Application, ClosingTheMainFormTerminates) {
    RecordingApp f;
    TTestForm& form = f.app.CreateForm<TTestForm>(f.notes);
    form.OnOk = [&form] { form.Close(); };
    f.rec->OnWait(1, TRecordingBackend::TAction::Click("Button1"));
    f.app.Run();
    EXPECT_TRUE(f.app.Terminated());
    const auto& log = f.rec->Log();
    const auto close = std::find(log.begin(), log.end(), "Close Form1");
    ASSERT_NE(close, log.end());
    // Terminate has to follow the close directly in the log, with no further wait between them.
    EXPECT_EQ(*(close + 1), "Terminate");
}

TEST(Application, DestroyingTheApplicationRaisesOnDestroyOnce) {
    std::vector<std::string> notes;
    {
        TApplication app(std::make_unique<TRecordingBackend>());
        app.CreateForm<TTestForm>(notes);
        app.DestroyForms();
    }
    // The notes outlive the application, so a second "destroy" from its destructor would be
    // counted here.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "destroy"), 1);
    {
        TApplication app(std::make_unique<TRecordingBackend>());
        app.CreateForm<TTestForm>(notes);
    }
    // Without DestroyForms the destructor destroys the form itself, which brings the shared count
    // from 1 to 2.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "destroy"), 2);
}

TEST(Input, KeysReachOnlyEnabledButtons) {
    struct Case {
        char Key;
        bool DisableOk;
        std::string Clicked;  // empty: nothing
    };
    // The captions "O&k" and "Can&cel" make k and c the mnemonics, in either case. Enter goes to
    // Button1, and disabling that button blocks both Enter and k.
    const Case cases[] = {
        {'\r', false, "click Button1"}, {'\n', false, "click Button1"}, {'k', false, "click Button1"},
        {'K', false, "click Button1"},  {'c', false, "click Button2"},  {'C', false, "click Button2"},
        {'\x1b', false, ""},            // no Cancel button: Escape does nothing
        {'o', false, ""},               // not a mnemonic
        {'\r', true, ""},               {'k', true, ""},
    };
    for (const auto& c : cases) {
        // A fresh application for each case keeps a disabled button or an old note out of the next
        // one.
        RecordingApp f;
        TTestForm& form = f.app.CreateForm<TTestForm>(f.notes);
        if (c.DisableOk) form.Button1.SetEnabled(false);
        f.rec->OnWait(1, TRecordingBackend::TAction::PressKey(c.Key));
        f.app.Run();
        // The first note is "create", so a click, if there was one, is the second.
        const std::string clicked = f.notes.size() > 1 ? f.notes[1] : "";
        EXPECT_EQ(clicked, c.Clicked) << int(c.Key) << " disabled=" << c.DisableOk;
    }
}

TEST(Input, NothingIsPressedWhileTheFormIsHidden) {
    RecordingApp f;
    TTestForm& form = f.app.CreateForm<TTestForm>(f.notes);
    // Run was never called, so the form is not shown yet; both calls report false and the notes
    // still hold just "create".
    EXPECT_FALSE(form.PressButton(form.Button1));
    EXPECT_FALSE(form.KeyPress('\r'));
    EXPECT_EQ(f.notes.size(), 1u);
}

TEST(Screen, CursorGoesToTheBackendAtOnce) {
    RecordingApp f;
    f.app.Screen().SetCursor(crHourGlass);
    EXPECT_EQ(f.app.Screen().Cursor(), crHourGlass);
    EXPECT_EQ(f.rec->Cursor(), crHourGlass);
    f.app.Screen().SetCursor(crDefault);
    // No message processing took place, so both changes were passed on by SetCursor itself.
    EXPECT_EQ(f.rec->Lines("Cursor"), (std::vector<std::string>{"Cursor -11", "Cursor 0"}));
}

}  // namespace stowix
