// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The window operations every backend carries out (create_backend.h picks
// one).
//
// The application and its forms keep the state (texts, enabled flags,
// cursor, brush); they tell the backend of every change at once, and the
// backend shows it. Input goes the other way: while the backend processes
// messages it calls TForm::PressButton / KeyPress / CloseRequest, which run
// the handlers nested inside that call. A handler may itself process
// messages again (nesting), so backends must be re-entrant there.
//
// Texts passed in are Windows-1252 bytes with "&" mnemonics as stored.

#include <cstdint>
#include <string_view>

#include "platform/vcl/graphics.h"
#include "platform/vcl/screen.h"

namespace stowix {

class TControl;
class TForm;
class TGauge;

class TBackend {
public:
    virtual ~TBackend() = default;

    // The backend's short name, as create_backend.h knows it.
    virtual std::string_view Name() const = 0;

    // The application's title (used for the error report's caption).
    virtual void SetTitle(std::string_view title) = 0;

    // The form appears with the current state of its controls, positioned as
    // its Position says. Hide takes it off the screen; after Hide the backend
    // holds no reference to the form or its controls.
    virtual void ShowForm(TForm& form) = 0;
    virtual void HideForm(TForm& form) = 0;

    // A form's title, a button's or a label's text. May come before Show.
    virtual void SetCaption(TControl& control, std::string_view text) = 0;
    virtual void SetEnabled(TControl& control, bool enabled) = 0;
    virtual void SetProgress(TGauge& gauge, int32_t value) = 0;
    virtual void SetCursor(TCursor cursor) = 0;

    // Canvas: the brush colour changed; a rectangle to draw now (client
    // coordinates, right/bottom exclusive, outline in pen, filled with brush).
    virtual void SetBrushColor(TForm& form, TColor color) = 0;
    virtual void Rectangle(TForm& form, int x1, int y1, int x2, int y2, TColor pen, TColor brush) = 0;

    // Handles every pending message (repaint, input, close) and returns at
    // once without waiting.
    virtual void ProcessMessages() = 0;
    // Waits until at least one message came and handles the pending ones.
    // Used by the idle message loop only. A backend whose input has ended
    // for good delivers a close request to the shown form instead of waiting.
    virtual void WaitMessage() = 0;

    // A modal box over the program's windows; returns the id of the button
    // pressed (IDOK ...). Other windows take no input while it shows.
    // `cause`, when not empty, says what happened in the host's words
    // (Windows-1252 like every text, no "&" mnemonics): a window shows it as
    // a second paragraph below the text, a terminal as a second line on
    // standard error.
    virtual int MessageBox(std::string_view text, std::string_view caption, uint32_t flags,
                           std::string_view cause) = 0;

    // The licence a program carries, in a view of its own (the main form's
    // window keeps its size) with Accept and Decline; modal like a box.
    // `caption` is Windows-1252 like every text; `text` is UTF-8 already
    // cleaned (licence_text.h: no control character but "\n"), to be
    // converted as the backend shows it. Returns true for Accept; Decline,
    // Escape, the close box and the end of input decline. A backend that
    // cannot show a licence declines it.
    virtual bool ShowLicence(std::string_view /*caption*/, std::string_view /*text*/) { return false; }

    // Notifications: a form's Close was called; the application posted its
    // quit message.
    virtual void Close(TForm& form) = 0;
    virtual void Terminate() = 0;

    // A program the application started runs in the same terminal: while
    // lent, a backend that reads keys from the terminal reads none and puts
    // the terminal's own mode back, so that the program can prompt, echo and
    // be stopped; it draws nothing. Lending ends with false.
    virtual void LendTerminal(bool /*lent*/) {}
    // True once the backend has delivered a close request because its input
    // ended for good (a pipe or file that ran out), not because of the user.
    virtual bool InputEnded() const { return false; }
};

}  // namespace stowix
