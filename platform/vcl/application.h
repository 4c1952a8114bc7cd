// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The application object: created by main, owns the backend and the forms,
// runs the message loop. There is no global instance; forms reach it through
// TForm::Application().
//
//     int main() {
//         TApplication app(CreateBackend());
//         app.SetTitle("PreSetup");
//         app.CreateForm<TForm1>();      // TForm1(TApplication&); OnCreate runs here
//         app.Run();                      // until terminated
//         return 0;                       // ~TApplication: OnDestroy, forms freed
//     }

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/short_string.h"
#include "platform/vcl/backend.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/screen.h"

namespace stowix {

class TApplication {
public:
    explicit TApplication(std::unique_ptr<TBackend> backend);
    // Destroys the remaining forms (DestroyForms).
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    const ShortString& Title() const { return title_; }
    void SetTitle(std::string_view title);

    // The program's icon (the window manager shows it with the windows);
    // set before Run. Empty: the backend's default.
    TBitmap Icon;

    // Creates a form of class F (constructed as F(*this, args...)); the first
    // form created becomes the main form. Then raises its OnCreate; an
    // exception escaping OnCreate is shown by ShowException and creation
    // goes on.
    template <class F, class... A>
    F& CreateForm(A&&... args) {
        auto form = std::make_unique<F>(*this, std::forward<A>(args)...);
        F& ref = *form;
        AdoptForm(std::move(form));
        return ref;
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form (unless Terminate was already called) and handles
    // messages until the application is terminated; then hides the forms.
    // The forms stay alive until DestroyForms or the destructor.
    void Run();

    // Handles every pending message and returns at once (also after the
    // quit was taken: a handler that goes on keeps its window alive).
    void ProcessMessages();
    // Waits for a message and handles it (one pass of the message loop).
    void HandleMessage();

    // Posts the quit message: Terminated() becomes true once a later message
    // processing has taken it (ProcessMessages, HandleMessage, Run).
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Modal message box; returns the id of the button pressed (IDOK ...).
    int MessageBox(std::string_view text, std::string_view caption, uint32_t flags = MB_OK, std::string_view cause = {});

    // The licence (UTF-8, as packed: it is cleaned here for every backend)
    // with Accept and Decline, before any form shows; true when accepted.
    bool ShowLicence(std::string_view caption, std::string_view utf8Text);

    // The standard error report: a message box with the exception's text,
    // the application title as caption, an OK button and the stop icon.
    void ShowException(const std::exception& e);

    // Runs fn; an exception escaping it is shown by ShowException. Every
    // handler raised by input runs this way.
    void HandleEvents(const std::function<void()>& fn);

    TScreen& Screen() { return screen_; }
    TBackend& Backend() { return *backend_; }

    // Raises OnDestroy of every form, last created first, and frees them.
    void DestroyForms();

private:
    void AdoptForm(std::unique_ptr<TForm> form);
    void TakeQuit();

    std::unique_ptr<TBackend> backend_;
    TScreen screen_;
    ShortString title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    bool quitPosted_ = false;
    bool terminated_ = false;
};

}  // namespace stowix
