// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/recording_backend.h"

#include <stdexcept>

#include "platform/vcl/application.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/message_box.h"

namespace stowix {

// Plays the user's part from a script and logs what the program asks of its backend. The On...
// methods append steps; ProcessMessages and WaitMessage fire those whose number equals their own
// running count, while MessageBox and ShowLicence take the first unused step that fits. Perform
// passes input to form_, which ShowForm sets and HideForm clears. Steps are marked as used and
// stay in steps_, so the script must be set up before the count it names is reached.
TRecordingBackend& TRecordingBackend::OnProcessMessages(int n, TAction action) {
    steps_.push_back({TStep::Trigger::Pump, n, {}, 0, {std::move(action)}});
    return *this;
}

// Waits have their own count: n is compared with waits_, not with pumps_.
TRecordingBackend& TRecordingBackend::OnWait(int n, TAction action) {
    steps_.push_back({TStep::Trigger::Wait, n, {}, 0, {std::move(action)}});
    return *this;
}

// Steps for a box have no number; the 0 is not looked at. Their order in the script decides
// between several that match.
TRecordingBackend& TRecordingBackend::OnMessageBox(std::string textPart, int answer, std::vector<TAction> whileShown) {
    steps_.push_back({TStep::Trigger::Box, 0, std::move(textPart), answer, std::move(whileShown)});
    return *this;
}

std::string TRecordingBackend::LogText() const {
    std::string s;
    for (const auto& l : log_) {
        s += l;
        s += '\n';
    }
    return s;
}

// The lines are copied, so the result stays valid while the log grows.
std::vector<std::string> TRecordingBackend::Lines(std::string_view prefix) const {
    std::vector<std::string> r;
    for (const auto& l : log_)
        if (std::string_view(l).starts_with(prefix)) r.push_back(l);
    return r;
}

void TRecordingBackend::Record(std::string line) { log_.push_back(std::move(line)); }

void TRecordingBackend::SetTitle(std::string_view title) { Record("Title " + std::string(title)); }

void TRecordingBackend::ShowForm(TForm& form) {
    form_ = &form;
    // A newly shown form starts with a bare surface, so rectangles of an earlier one do not show
    // up in Drawn().
    drawn_.clear();
    Record("Show " + form.Name.str());
}

void TRecordingBackend::HideForm(TForm& form) {
    // Hiding a form other than the shown one must not cut the shown one off from input.
    if (form_ == &form) form_ = nullptr;
    Record("Hide " + form.Name.str());
}

void TRecordingBackend::SetCaption(TControl& control, std::string_view text) {
    Record("Caption " + control.Name.str() + " " + std::string(text));
}

void TRecordingBackend::SetEnabled(TControl& control, bool enabled) {
    Record("Enabled " + control.Name.str() + (enabled ? " 1" : " 0"));
}

void TRecordingBackend::SetProgress(TGauge& gauge, int32_t value) {
    Record("Progress " + gauge.Name.str() + " " + std::to_string(value));
}

void TRecordingBackend::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    Record("Cursor " + std::to_string(cursor));
}

void TRecordingBackend::SetBrushColor(TForm&, TColor color) { Record("Brush " + ColorToString(color)); }

void TRecordingBackend::Rectangle(TForm& form, int x1, int y1, int x2, int y2, TColor, TColor brush) {
    Record("Rectangle " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
           std::to_string(y2));
    // The log gets each rectangle, the surface only those of the shown form. The brush is kept
    // here alone, as the log line has no colour.
    if (form_ == &form) drawn_.push_back({x1, y1, x2, y2, brush});
}

// Input is logged before it is delivered, so the lines it causes follow its own "> " line. Without
// a form it is logged and goes no further.
void TRecordingBackend::Perform(const TAction& a) {
    switch (a.What) {
        case TAction::Kind::Click: {
            Record("> Click " + a.Control);
            if (form_ == nullptr) return;
            // The cast gives null for a control that is not a button, and the click then has no
            // effect.
            if (auto* b = dynamic_cast<TButton*>(form_->FindControl(a.Control))) form_->PressButton(*b);
            return;
        }
        case TAction::Kind::Key:
            Record(std::string("> Key ") + a.Key);
            if (form_ != nullptr) form_->KeyPress(a.Key);
            return;
        case TAction::Kind::Close:
            Record("> Close");
            if (form_ != nullptr) form_->CloseRequest();
            return;
        case TAction::Kind::Expose:
            Record("> Expose");
            drawn_.clear();  // the repaint restores controls and background
            return;
        case TAction::Kind::Call:
            // Not logged, unlike the other kinds. Calling an empty std::function would throw,
            // hence the test.
            if (a.Fn) a.Fn();
            return;
    }
}

void TRecordingBackend::ProcessMessages() {
    // Counted before the search, so the first call matches steps with n = 1.
    ++pumps_;
    if (recordPumps_) Record("ProcessMessages");
    // By index and with the size read anew each time, because an action may append steps while the
    // loop runs.
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (steps_[i].Used || steps_[i].When != TStep::Trigger::Pump || steps_[i].N != pumps_) continue;
        steps_[i].Used = true;
        // Copy: an action may add steps, which moves the vector.
        const std::vector<TAction> actions = steps_[i].Actions;
        for (const auto& a : actions) Perform(a);
    }
}

void TRecordingBackend::WaitMessage() {
    ++waits_;
    if (recordPumps_) Record("Wait");
    bool any = false;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (steps_[i].Used || steps_[i].When != TStep::Trigger::Wait || steps_[i].N != waits_) continue;
        steps_[i].Used = true;
        any = true;
        const std::vector<TAction> actions = steps_[i].Actions;
        for (const auto& a : actions) Perform(a);
    }
    // Back to the message loop first, so that it can act on what the input changed.
    if (any) return;
    bool waitsLeft = false;
    // A step for wait 5 at wait 2 makes this return, and the loop comes back until the count gets
    // there. Steps whose number has passed can no longer fire and do not hold off the close box.
    for (const auto& s : steps_)
        if (!s.Used && s.When == TStep::Trigger::Wait && s.N > waits_) waitsLeft = true;
    if (waitsLeft) return;
    // Nothing will ever come: a real window would wait here for good.
    if (form_ == nullptr) throw std::logic_error("recording: the message loop waits without a window or a script step");
    // Delivered again at each further wait that finds no step, for as long as a form is shown.
    Perform(TAction::CloseBox());
}

TRecordingBackend& TRecordingBackend::OnLicence(bool accept) {
    steps_.push_back({TStep::Trigger::Licence, 0, {}, accept ? 1 : 0, {}});
    return *this;
}

bool TRecordingBackend::ShowLicence(std::string_view caption, std::string_view text) {
    std::string shown(text);
    // Line breaks become bars so that the licence takes one entry in the log.
    for (char& ch : shown)
        if (ch == '\n') ch = '|';
    Record("Licence " + std::string(caption) + "|" + shown);
    bool accept = false;
    // No action runs in this loop, so steps_ cannot move and a reference is enough here.
    for (TStep& st : steps_) {
        if (st.Used || st.When != TStep::Trigger::Licence) continue;
        st.Used = true;
        accept = st.Answer == 1;
        // One step answers one licence; the next one takes the next step.
        break;
    }
    Record(std::string("LicenceResult ") + (accept ? "1" : "0"));
    return accept;
}

int TRecordingBackend::MessageBox(std::string_view text, std::string_view caption, uint32_t flags,
                                  std::string_view cause) {
    std::string line = "MessageBox ";
    line.append(text).append("|").append(caption).append("|").append(std::to_string(flags));
    // The fourth field appears only with a cause, so other boxes keep the three-field form.
    if (!cause.empty()) line.append("|").append(cause);
    Record(line);
    // The default button's id, which stands unless a step below matches.
    int answer = MessageBoxButtons(flags)[MessageBoxDefault(flags)].Id;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (steps_[i].Used || steps_[i].When != TStep::Trigger::Box) continue;
        // Any part of the text will do, with case respected. A step that does not match stays
        // unused for a later box.
        if (std::string_view(text).find(steps_[i].Text) == std::string_view::npos) continue;
        // Marked before the actions run: one of them may open another box, which must not take
        // this step again.
        steps_[i].Used = true;
        answer = steps_[i].Answer;
        // The box is modal: the actions run while it shows, but the form's
        // input is blocked, so only calls and exposes reach anything.
        const std::vector<TAction> actions = steps_[i].Actions;
        for (const auto& a : actions)
            if (a.What == TAction::Kind::Call || a.What == TAction::Kind::Expose) Perform(a);
        break;
    }
    // Logged after the actions, so their lines stand between the box and its result.
    Record("MessageBoxResult " + std::to_string(answer));
    return answer;
}

// Only logged: form_ stays set until HideForm is called for it.
void TRecordingBackend::Close(TForm& form) { Record("Close " + form.Name.str()); }

void TRecordingBackend::Terminate() { Record("Terminate"); }

}  // namespace stowix
