// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A backend for tests: records each operation as one text line and feeds
// scripted input at chosen points.
//
// Lines (texts as stored, Windows-1252, "&" kept):
//   Title PreSetup                 Show Form1 / Hide Form1
//   Caption Button2 Can&cel        Enabled Button1 0
//   Progress Gauge1 0              Cursor -11
//   Brush clActiveCaption          Rectangle 23 45 304 60
//   ProcessMessages                Wait
//   MessageBox text|caption|48     MessageBoxResult 1
//   MessageBox text|caption|48|cause   (a box with a cause line)
//   Close Form1                    Terminate
//   Licence caption|text           LicenceResult 1   (text as cleaned, "\n" as "|")
// and for input it delivers: "> Click Button1", "> Key k", "> Close",
// "> Expose".
//
// Script: a step fires when its trigger is met, then is used up.
//   OnProcessMessages(n, action)  at the n-th ProcessMessages (1-based,
//                                 counted over the whole run)
//   OnWait(n, action)             at the n-th wait of the idle message loop
//   OnMessageBox(text, answer)    the next message box whose text contains
//                                 `text` returns `answer`; of the actions
//                                 given, Call and Expose run while it shows
//                                 (the box is modal: clicks, keys and the
//                                 close box do not reach the form)
//   OnLicence(accept)             the next licence is accepted or declined
// Unanswered message boxes return their default button, an unanswered
// licence is declined. When the idle loop
// waits and no step is left for it, the close box is delivered, or, with no
// window shown, std::logic_error is thrown out of the loop: a run never hangs.
//
// The surface: Drawn() is every rectangle drawn since the form was shown or
// last exposed, which is what the window would show over its controls.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/vcl/backend.h"

namespace stowix {

struct TRecordedRect {
    int X1, Y1, X2, Y2;
    TColor Brush;
    friend bool operator==(const TRecordedRect&, const TRecordedRect&) = default;
};

class TRecordingBackend : public TBackend {
public:
    struct TAction {
        enum class Kind { Click, Key, Close, Expose, Call };
        Kind What;
        std::string Control;         // Click: the button's name
        char Key = 0;                // Key
        std::function<void()> Fn;    // Call

        static TAction Click(std::string button) { return {Kind::Click, std::move(button), 0, {}}; }
        static TAction PressKey(char key) { return {Kind::Key, {}, key, {}}; }
        static TAction CloseBox() { return {Kind::Close, {}, 0, {}}; }
        static TAction Expose() { return {Kind::Expose, {}, 0, {}}; }
        static TAction Call(std::function<void()> fn) { return {Kind::Call, {}, 0, std::move(fn)}; }
    };

    TRecordingBackend() = default;

    TRecordingBackend& OnProcessMessages(int n, TAction action);
    TRecordingBackend& OnWait(int n, TAction action);
    TRecordingBackend& OnMessageBox(std::string textPart, int answer, std::vector<TAction> whileShown = {});
    TRecordingBackend& OnLicence(bool accept);

    // Whether ProcessMessages / Wait lines are recorded (default true); a
    // long run can switch them off to keep the log short.
    void RecordMessageProcessing(bool on) { recordPumps_ = on; }

    const std::vector<std::string>& Log() const { return log_; }
    std::string LogText() const;  // lines joined with '\n'
    // Lines starting with prefix (e.g. "Rectangle").
    std::vector<std::string> Lines(std::string_view prefix) const;
    const std::vector<TRecordedRect>& Drawn() const { return drawn_; }
    int ProcessMessagesCount() const { return pumps_; }
    TCursor Cursor() const { return cursor_; }
    TForm* Shown() const { return form_; }

    std::string_view Name() const override { return "recording"; }
    void SetTitle(std::string_view title) override;
    void ShowForm(TForm& form) override;
    void HideForm(TForm& form) override;
    void SetCaption(TControl& control, std::string_view text) override;
    void SetEnabled(TControl& control, bool enabled) override;
    void SetProgress(TGauge& gauge, int32_t value) override;
    void SetCursor(TCursor cursor) override;
    void SetBrushColor(TForm& form, TColor color) override;
    void Rectangle(TForm& form, int x1, int y1, int x2, int y2, TColor pen, TColor brush) override;
    void ProcessMessages() override;
    void WaitMessage() override;
    int MessageBox(std::string_view text, std::string_view caption, uint32_t flags, std::string_view cause) override;
    bool ShowLicence(std::string_view caption, std::string_view text) override;
    void Close(TForm& form) override;
    void Terminate() override;

private:
    struct TStep {
        enum class Trigger { Pump, Wait, Box, Licence };
        Trigger When;
        int N = 0;
        std::string Text;
        int Answer = 0;
        std::vector<TAction> Actions;
        bool Used = false;
    };
    void Perform(const TAction& a);
    void Record(std::string line);

    std::vector<TStep> steps_;
    std::vector<std::string> log_;
    std::vector<TRecordedRect> drawn_;
    TForm* form_ = nullptr;
    TCursor cursor_ = crDefault;
    int pumps_ = 0;
    int waits_ = 0;
    bool recordPumps_ = true;
};

}  // namespace stowix
