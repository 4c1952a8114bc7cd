// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/controls.h"

#include <algorithm>

#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"

namespace stowix {

// Links controls to their form and passes each property change on to the backend, reached through
// the form's application. The form must outlive its registered controls, since their destructors
// call back into it.
TControl::TControl(TForm& form, std::string_view name) : form_(form), registered_(true) {
    Name = name;
    form_.Register(*this);
}

TControl::TControl(SelfTag, TForm& self, std::string_view name) : form_(self), registered_(false) {
    Name = name;
}

TControl::~TControl() {
    // A form is not registered with itself; its TForm part is already gone when this runs.
    if (registered_) form_.Unregister(*this);
}

void TControl::SetCaption(std::string_view text) {
    caption_ = text;
    form_.Application().Backend().SetCaption(*this, caption_.view());
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    form_.Application().Backend().SetEnabled(*this, enabled);
}

void TButton::Click() {
    if (OnClick) OnClick(*this);
}

void TGauge::SetProgress(int32_t value) {
    // std::clamp needs ordered bounds, hence min and max: with MinValue 100 and MaxValue 0, 130
    // becomes 100.
    progress_ = std::clamp(value, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
    Form().Application().Backend().SetProgress(*this, progress_);
}

}  // namespace stowix
