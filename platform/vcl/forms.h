// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A form: a top-level window with its controls. A form class derives from
// TForm, holds its controls as members, sets their layout in its constructor
// and is created through TApplication::CreateForm, which then raises
// OnCreate; OnDestroy is raised when the application destroys the form.

#include <string_view>
#include <vector>

#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"

namespace stowix {

class TApplication;

enum class TPosition { poDesigned, poScreenCenter };
enum class TBorderStyle { bsDialog, bsSingle, bsSizeable };

class TForm : public TControl {
public:
    TForm(TApplication& application, std::string_view name);
    ~TForm() override;

    TApplication& Application() const { return application_; }

    int ClientWidth = 0, ClientHeight = 0;
    TPosition Position = TPosition::poDesigned;  // poDesigned uses Left/Top
    TBorderStyle BorderStyle = TBorderStyle::bsDialog;
    TColor Color = clBtnFace;
    TControl* ActiveControl = nullptr;  // has the focus when first shown

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

    TCanvas Canvas;

    // Closing the main form terminates the application; another form hides.
    void Close();

    bool Visible() const { return visible_; }

    // The controls in creation order.
    const std::vector<TControl*>& Controls() const { return controls_; }
    TControl* FindControl(std::string_view name) const;

    // Input, as the backends deliver it. Each raises the handler inside the
    // application's error report (an escaping exception is shown, not
    // propagated).
    //  - PressButton clicks the button when the form is shown and the button
    //    enabled; returns whether it was clicked.
    //  - KeyPress: '\r' or '\n' presses the Default button, '\x1b' the Cancel
    //    button, a letter the button whose mnemonic it is (any case).
    //  - CloseRequest: the close box.
    bool PressButton(TButton& button);
    bool KeyPress(char key);
    void CloseRequest();

private:
    friend class TControl;
    friend class TApplication;
    void Register(TControl& c);
    void Unregister(TControl& c);
    void SetVisible(bool v) { visible_ = v; }

    TApplication& application_;
    std::vector<TControl*> controls_;
    bool visible_ = false;
};

}  // namespace stowix
