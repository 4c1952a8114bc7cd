// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "stub/signal_close.h"

#include <csignal>

#include "platform/vcl/forms.h"
#include "platform/win/close_signals.h"

namespace stowix {

namespace {
// The one thing a signal handler may touch: the number of the signal noted
// and not yet delivered. The delivered one is kept apart for the exit status.
volatile std::sig_atomic_t gCloseSignal = 0;
// Holds the number after the delivery has cleared gCloseSignal. It is never reset, so a later
// delivery replaces it.
volatile std::sig_atomic_t gDeliveredSignal = 0;

// Only stores the number, since a handler may interrupt the program anywhere. Signals are not
// queued: SIGINT followed by SIGTERM before the next delivery gives one close request, with
// SIGTERM's number.
extern "C" void NoteCloseSignal(int sig) { gCloseSignal = sig; }

// Remembers which form is shown and turns a noted signal into that form's CloseRequest, from
// ordinary code in ProcessMessages and WaitMessage rather than from the handler. All other calls
// pass straight through.
class TCloseSignalBackend : public TBackend {
public:
    explicit TCloseSignalBackend(std::unique_ptr<TBackend> inner) : inner_(std::move(inner)) {}

    std::string_view Name() const override { return inner_->Name(); }
    void SetTitle(std::string_view title) override { inner_->SetTitle(title); }
    void ShowForm(TForm& form) override {
        // Not owned: Deliver calls through this pointer, so a form has to be hidden before it is
        // destroyed.
        shown_ = &form;
        inner_->ShowForm(form);
    }
    void HideForm(TForm& form) override {
        // Hiding some other form leaves the target as it is. With no form shown, a signal stays
        // noted until one is.
        if (shown_ == &form) shown_ = nullptr;
        inner_->HideForm(form);
    }
    void SetCaption(TControl& control, std::string_view text) override { inner_->SetCaption(control, text); }
    void SetEnabled(TControl& control, bool enabled) override { inner_->SetEnabled(control, enabled); }
    void SetProgress(TGauge& gauge, int32_t value) override { inner_->SetProgress(gauge, value); }
    void SetCursor(TCursor cursor) override { inner_->SetCursor(cursor); }
    void SetBrushColor(TForm& form, TColor color) override { inner_->SetBrushColor(form, color); }
    void Rectangle(TForm& form, int x1, int y1, int x2, int y2, TColor pen, TColor brush) override {
        inner_->Rectangle(form, x1, y1, x2, y2, pen, brush);
    }
    void ProcessMessages() override {
        inner_->ProcessMessages();
        Deliver();
    }
    void WaitMessage() override {
        // A signal noted before the wait is delivered first, or it would sit until some input
        // arrived. Returning at once lets the caller act on the close request before it waits
        // again.
        if (Deliver()) return;
        inner_->WaitMessage();
        // Picks up the signal that interrupted the wait.
        Deliver();
    }
    int MessageBox(std::string_view text, std::string_view caption, uint32_t flags, std::string_view cause) override {
        return inner_->MessageBox(text, caption, flags, cause);
    }
    bool ShowLicence(std::string_view caption, std::string_view text) override {
        return inner_->ShowLicence(caption, text);
    }
    void Close(TForm& form) override { inner_->Close(form); }
    void Terminate() override { inner_->Terminate(); }
    void LendTerminal(bool lent) override { inner_->LendTerminal(lent); }
    bool InputEnded() const override { return inner_->InputEnded(); }

private:
    // Returns true when a close request was made. The number is moved to gDeliveredSignal before
    // CloseRequest runs, so code called from there already sees it. While delivering_ is set,
    // messages processed inside CloseRequest cannot start a second delivery; a signal that comes
    // then waits for a later pass.
    bool Deliver() {
        if (gCloseSignal == 0 || shown_ == nullptr || delivering_) return false;
        gDeliveredSignal = gCloseSignal;
        gCloseSignal = 0;
        delivering_ = true;
        shown_->CloseRequest();
        delivering_ = false;
        return true;
    }

    std::unique_ptr<TBackend> inner_;
    TForm* shown_ = nullptr;
    bool delivering_ = false;
};
}  // namespace

void InstallCloseSignals() { CatchCloseSignals(NoteCloseSignal); }

std::unique_ptr<TBackend> WithCloseSignals(std::unique_ptr<TBackend> inner) {
    return std::make_unique<TCloseSignalBackend>(std::move(inner));
}

int DeliveredCloseSignal() { return gDeliveredSignal; }

}  // namespace stowix
