// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/application.h"

#include <stdexcept>

#include "platform/vcl/licence_text.h"

namespace stowix {

// Owns the backend and the forms and drives the message loop. Quitting takes two steps: Terminate
// sets quitPosted_ and notifies the backend, then TakeQuit turns that into terminated_ on a later
// message pass, which ends the loop in Run. Form events run through HandleEvents, which turns
// exceptions into message boxes.
TApplication::TApplication(std::unique_ptr<TBackend> backend)
    : backend_(std::move(backend)), screen_(*backend_) {
    if (!backend_) throw std::invalid_argument("TApplication needs a backend");
}

// Runs in the body, while the backend and title that OnDestroy handlers and error boxes need still
// exist.
TApplication::~TApplication() { DestroyForms(); }

void TApplication::SetTitle(std::string_view title) {
    title_ = title;
    backend_->SetTitle(title_.view());
}

// The form is stored and made main before OnCreate runs, so the handler can already find it. The
// reference stays valid if the handler creates more forms, because the vector holds pointers.
void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
    TForm& ref = *form;
    forms_.push_back(std::move(form));
    if (mainForm_ == nullptr) mainForm_ = &ref;
    if (ref.OnCreate) HandleEvents([&ref] { ref.OnCreate(ref); });
}

void TApplication::TakeQuit() {
    if (quitPosted_) terminated_ = true;
}

void TApplication::Run() {
    if (mainForm_ != nullptr && !quitPosted_) {
        mainForm_->SetVisible(true);
        backend_->ShowForm(*mainForm_);
    }
    // Takes a quit posted during OnCreate, so the loop is then skipped altogether.
    TakeQuit();
    while (!terminated_) HandleMessage();
    for (auto& f : forms_) {
        if (f->Visible()) {
            backend_->HideForm(*f);
            f->SetVisible(false);
        }
    }
}

void TApplication::ProcessMessages() {
    // Also once terminated: the window still repaints while a handler goes on.
    backend_->ProcessMessages();
    TakeQuit();
}

void TApplication::HandleMessage() {
    if (terminated_) return;
    // A quit posted before this pass is the next message in the queue.
    if (!quitPosted_) backend_->WaitMessage();
    TakeQuit();
}

void TApplication::Terminate() {
    // Repeated calls reach the backend once.
    if (quitPosted_) return;
    quitPosted_ = true;
    backend_->Terminate();
}

int TApplication::MessageBox(std::string_view text, std::string_view caption, uint32_t flags,
                             std::string_view cause) {
    return backend_->MessageBox(text, caption, flags, cause);
}

bool TApplication::ShowLicence(std::string_view caption, std::string_view utf8Text) {
    return backend_->ShowLicence(caption, CleanLicenceText(utf8Text));
}

void TApplication::ShowException(const std::exception& e) {
    MessageBox(e.what(), title_.view(), MB_OK | MB_ICONSTOP);
}

// Only exceptions derived from std::exception stop here; others pass through to the caller.
void TApplication::HandleEvents(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TApplication::DestroyForms() {
    while (!forms_.empty()) {
        TForm& f = *forms_.back();
        // Hiding comes first because the backend may refer to a form until HideForm returns.
        if (f.Visible()) {
            backend_->HideForm(f);
            f.SetVisible(false);
        }
        if (f.OnDestroy) HandleEvents([&f] { f.OnDestroy(f); });
        // Cleared after OnDestroy, which can still see the main form, and before the form is
        // freed, so the pointer never dangles.
        if (mainForm_ == &f) mainForm_ = nullptr;
        forms_.pop_back();
    }
}

}  // namespace stowix
