// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/forms.h"

#include <algorithm>

#include "platform/vcl/application.h"
#include "platform/vcl/mnemonic.h"

namespace stowix {

TForm::TForm(TApplication& application, std::string_view name)
    : TControl(SelfTag{}, *this, name), Canvas(*this), application_(application) {}

TForm::~TForm() = default;

void TForm::Register(TControl& c) { controls_.push_back(&c); }

// Erasing by value does nothing when the control is not in the list.
void TForm::Unregister(TControl& c) { std::erase(controls_, &c); }

// With duplicate names, the control registered first is found.
TControl* TForm::FindControl(std::string_view name) const {
    for (TControl* c : controls_)
        if (c->Name == name) return c;
    return nullptr;
}

// Closing the main form does not hide it here, it only asks the application to end. A second Close
// on another form finds visible_ false and skips HideForm.
void TForm::Close() {
    application_.Backend().Close(*this);
    if (application_.MainForm() == this) {
        application_.Terminate();
    } else if (visible_) {
        application_.Backend().HideForm(*this);
        visible_ = false;
    }
}

bool TForm::PressButton(TButton& button) {
    if (!visible_ || !button.Enabled() || &button.Form() != this) return false;
    application_.HandleEvents([&button] { button.Click(); });
    return true;
}

// The first enabled button that matches, in creation order, takes the key; disabled ones are
// passed over. On a hidden form PressButton still refuses, so a match can return false.
bool TForm::KeyPress(char key) {
    for (TControl* c : controls_) {
        auto* b = dynamic_cast<TButton*>(c);
        if (b == nullptr || !b->Enabled()) continue;
        // Enter and Escape are kept out of the mnemonic test.
        const bool hit = ((key == '\r' || key == '\n') && b->Default) || (key == '\x1b' && b->Cancel) ||
                         (key != '\r' && key != '\n' && key != '\x1b' && IsMnemonic(b->Caption().view(), key));
        if (hit) return PressButton(*b);
    }
    return false;
}

void TForm::CloseRequest() {
    application_.HandleEvents([this] { Close(); });
}

}  // namespace stowix
