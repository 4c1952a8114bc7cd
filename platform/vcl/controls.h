// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The controls of a form. Each control registers with the form passed to its
// constructor (the form does not own it; a form class holds its controls as
// members) and reports every change of a shown property to the backend at
// once. Texts are Windows-1252 byte strings; in captions "&" marks the next
// letter as the mnemonic and "&&" stands for one "&".

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/rtl/component.h"
#include "platform/rtl/short_string.h"
#include "platform/vcl/graphics.h"

namespace stowix {

class TForm;

// An event with the object that raised it.
using TNotifyEvent = std::function<void(TComponent& Sender)>;

class TControl : public TComponent {
public:
    // A control of `form`, named `name` (the name shows in recordings).
    TControl(TForm& form, std::string_view name);
    ~TControl() override;

    TForm& Form() const { return form_; }

    // Position and size in client pixels; set before the form is shown.
    int Left = 0, Top = 0, Width = 0, Height = 0;

    const ShortString& Caption() const { return caption_; }
    void SetCaption(std::string_view text);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

protected:
    // For TForm, which is its own form.
    struct SelfTag {};
    TControl(SelfTag, TForm& self, std::string_view name);

private:
    TForm& form_;
    bool registered_;
    ShortString caption_;
    bool enabled_ = true;
};

class TButton : public TControl {
public:
    using TControl::TControl;
    bool Default = false;  // Enter presses it
    bool Cancel = false;   // Escape presses it
    TNotifyEvent OnClick;
    // Raises OnClick (whatever the enabled state: input from the user only
    // reaches enabled buttons, see TForm::PressButton).
    void Click();
};

class TLabel : public TControl {
public:
    using TControl::TControl;
    bool WordWrap = false;
    bool Transparent = false;
    bool ShowAccelChar = true;  // "&" marks a mnemonic as in buttons
};

class TImage : public TControl {
public:
    using TControl::TControl;
    bool AutoSize = false;  // the control takes the picture's size
    TBitmap Picture;        // set before the form is shown
};

class TGauge : public TControl {
public:
    using TControl::TControl;
    int32_t MinValue = 0, MaxValue = 100;
    bool ShowText = true;
    TColor ForeColor = clBlack;
    TColor BackColor = clWhite;
    int32_t Progress() const { return progress_; }
    void SetProgress(int32_t value);  // kept within MinValue..MaxValue

private:
    int32_t progress_ = 0;
};

}  // namespace stowix
