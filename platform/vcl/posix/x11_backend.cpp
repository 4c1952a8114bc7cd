// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The x11 backend: one top-level window a shown form, our own modal window
// a message box. Everything is drawn by us (x11_controls.h) straight onto
// the windows, which have no backing store: an expose repaints the part of
// the window it names (background, then the controls), so drawings on the
// form's canvas last until the next repaint of their area, as the stub
// expects.
//
// Handlers of the form run nested inside event dispatch and may hide the
// form (or show a box, which runs its own loop); so a window's record
// outlives its window until no dispatch is running.

#include "platform/vcl/posix/x11_backend.h"

#include <poll.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/cp1252.h"
#include "platform/vcl/application.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/latin1_lookalike.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/mnemonic.h"
#include "platform/vcl/posix/x11_canvas.h"
#include "platform/vcl/posix/x11_controls.h"
#include "platform/vcl/posix/x11_display.h"
#include "platform/vcl/posix/x11_licence.h"

namespace stowix {

namespace {

using namespace xlib;

// A close request needs no bit here: it comes as a client message, which X delivers whatever the
// mask.
constexpr long kInputEvents = kExposureMask | kKeyPressMask | kButtonPressMask | kButtonReleaseMask;

// Control positions are relative to the form's client area, which is also the window's own
// coordinate system, so this rectangle serves painting and mouse hits alike.
TRect RectOf(const TControl& c) { return {c.Left, c.Top, c.Width, c.Height}; }

// What a key means to a dialog.
enum class TKey { None, Enter, Escape, Space, Next, Previous, Char };

// Char has a meaning only when Key is TKey::Char; otherwise it stays zero.
struct TKeyInput {
    TKey Key = TKey::None;
    char Char = 0;
};

// Named keys are matched by key symbol before the text in buf is looked at, so Enter, Escape and
// space never come out as Char. A key with no text, such as Shift alone, falls through to None.
TKeyInput ReadKey(const TXlib& x, XEvent& e) {
    char buf[8] = {};
    KeySym sym = 0;
    const int n = x.XLookupString(&e.xkey, buf, sizeof buf, &sym, nullptr);
    const bool shift = (e.xkey.state & kShiftMask) != 0;
    if (sym == kXK_Return || sym == kXK_KP_Enter) return {TKey::Enter};
    if (sym == kXK_Escape) return {TKey::Escape};
    if (sym == kXK_space) return {TKey::Space};
    // This test has to precede the plain Tab one. Shift+Tab may arrive as its own symbol or as Tab
    // with the Shift bit set, and the second form would otherwise move the focus forwards.
    if (sym == kXK_ISO_Left_Tab || (sym == kXK_Tab && shift) || sym == kXK_Left || sym == kXK_Up)
        return {TKey::Previous};
    if (sym == kXK_Tab || sym == kXK_Right || sym == kXK_Down) return {TKey::Next};
    // A letter or digit alone or with Alt (a mnemonic); not with Ctrl.
    if (n == 1 && (e.xkey.state & kControlMask) == 0 && static_cast<unsigned char>(buf[0]) > 0x20 && buf[0] != 0x7F)
        return {TKey::Char, buf[0]};
    return {};
}

// The properties every top-level window of ours carries: class, the close
// box's protocol, its place and size (fixed unless the form is sizeable),
// dialog decorations.
void SetUpTopLevel(TXDisplay& d, Window w, const std::string& cls, int x, int y, int width, int height,
                   bool dialogType, bool fixedSize) {
    const TXlib& X = d.X();
    Atom protocols[] = {d.Intern("WM_DELETE_WINDOW")};
    X.XSetWMProtocols(d.Dpy(), w, protocols, 1);
    XSizeHints size{};
    // A window manager reads the minimum and maximum below only if their flags are set. With both
    // set and equal to the size, the window cannot be resized; without them the values are
    // ignored.
    size.flags = kUSPosition | kPPosition | kPSize | (fixedSize ? kPMinSize | kPMaxSize : 0);
    size.x = x, size.y = y, size.width = width, size.height = height;
    size.min_width = size.max_width = width;
    size.min_height = size.max_height = height;
    X.XSetWMNormalHints(d.Dpy(), w, &size);
    // The input hint tells the window manager that this window wants the keyboard focus; without
    // it some managers may not give it any keys.
    XWMHints hints{};
    hints.flags = kInputHint;
    hints.input = 1;
    X.XSetWMHints(d.Dpy(), w, &hints);
    // WM_CLASS: instance and class name, each ending in a zero byte.
    std::string lower = cls;
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    // The zeros are appended as characters, since a "\0" literal would append nothing. The title
    // "Setup" gives "setup", zero, "Setup", zero: 12 bytes, and the length passed below counts
    // both zeros.
    const std::string wmClass = lower + '\0' + cls + '\0';
    X.XChangeProperty(d.Dpy(), w, d.Intern("WM_CLASS"), kXA_STRING, 8, kPropModeReplace,
                      reinterpret_cast<const unsigned char*>(wmClass.data()), int(wmClass.size()));
    // Motif hints: move and close; border, title and system menu (no
    // minimise or maximise box).
    const long motif[5] = {1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};
    // The type of this property is the same atom as its name. Format 32 means an array of C longs
    // to Xlib, even where a long has 64 bits, hence the element type of motif and a count of 5
    // items, not bytes.
    X.XChangeProperty(d.Dpy(), w, d.Intern("_MOTIF_WM_HINTS"), d.Intern("_MOTIF_WM_HINTS"), 32, kPropModeReplace,
                      reinterpret_cast<const unsigned char*>(motif), 5);
    // The atom is held in a long for the same reason: Xlib reads a whole long for each format 32
    // item.
    const long type = long(d.Intern(dialogType ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL"));
    X.XChangeProperty(d.Dpy(), w, d.Intern("_NET_WM_WINDOW_TYPE"), kXA_ATOM, 32, kPropModeReplace,
                      reinterpret_cast<const unsigned char*>(&type), 1);
}

// The title is written twice from the same Windows-1252 text, so that window managers which read
// only the older property still show something close to it.
void SetWindowTitle(TXDisplay& d, Window w, std::string_view cp1252) {
    // WM_NAME is ISO 8859-1 by convention; _NET_WM_NAME is UTF-8.
    d.X().XStoreName(d.Dpy(), w, Cp1252ToLatin1LookAlike(cp1252).c_str());
    const std::string utf8 = Cp1252ToUtf8(cp1252);
    d.X().XChangeProperty(d.Dpy(), w, d.Intern("_NET_WM_NAME"), d.Intern("UTF8_STRING"), 8, kPropModeReplace,
                          reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
}

// An empty icon leaves the property unset, and the window manager then picks its own picture.
void SetWindowIcon(TXDisplay& d, Window w, const TBitmap& icon) {
    if (icon.Empty()) return;
    // _NET_WM_ICON: width, height, then ARGB pixels; 32-bit items travel as
    // longs through Xlib.
    std::vector<long> data;
    // Two items for the size and one for each pixel: a 32 by 32 icon takes 1026.
    data.reserve(2 + std::size_t(icon.Width()) * std::size_t(icon.Height()));
    data.push_back(icon.Width());
    data.push_back(icon.Height());
    for (int y = 0; y < icon.Height(); ++y)
        for (int x = 0; x < icon.Width(); ++x) {
            const TRGB p = icon.Pixel(x, y);
            // The top byte is alpha, fixed at opaque. Red 0x12, green 0x34 and blue 0x56 make
            // 0xFF123456. Rows go from top to bottom, each from left to right, as the property
            // requires.
            data.push_back(long(0xFF000000u | uint32_t(p.R) << 16 | uint32_t(p.G) << 8 | p.B));
        }
    d.X().XChangeProperty(d.Dpy(), w, d.Intern("_NET_WM_ICON"), kXA_CARDINAL, 32, kPropModeReplace,
                          reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
}

// The window of a shown form.
struct TFormWindow {
    TForm* Form = nullptr;  // null once hidden
    Window Win = kNone;
    // Set by ShowForm; MessageBox reads it to centre a box over the form.
    int X = 0, Y = 0;  // where it was placed on the screen
    std::unique_ptr<TXCanvas> Canvas;
    // May point to a button that has since been disabled, so code that acts on it checks Enabled()
    // first.
    TButton* Focus = nullptr;
    // The button on which the left mouse button went down, kept until the release; null in
    // between.
    TButton* Pressed = nullptr;
};

// A message box being shown.
struct TBoxWindow {
    Window Win = kNone;
    std::unique_ptr<TXCanvas> Canvas;
    // The message with the cause, if there is one, already appended.
    std::string Text;
    TMsgIcon Icon = TMsgIcon::None;
    int W = 0, H = 0;
    TRect TextRect;
    std::vector<TMsgButton> Buttons;
    // Filled by Layout, one rectangle for each entry of Buttons at the same index; painting and
    // hit tests rely on the two staying in step.
    std::vector<TRect> ButtonRects;
    // An index into Buttons, also used by Enter and Space to choose the answer.
    std::size_t Focus = 0;
    // An index into Buttons, or -1 while no button is held down.
    int Pressed = -1;
    int CloseAnswer = IDOK;
    // Zero means not answered yet and keeps the loop in MessageBox running, so a button's Id must
    // not be zero.
    int Answer = 0;
};

// Shows forms, message boxes and the licence on one display connection and turns X events into
// calls on the form. ProcessMessages drains the queue, and Dispatch finds the window's record and
// hands the event to the matching handler. Boxes and the licence are modal by running their own
// wait-and-process loop until an answer is set, so ProcessMessages can be nested; depth_ counts
// that. Form records move from windows_ to retired_ when hidden and are freed only when no
// dispatch or box is active.
class TX11Backend : public TBackend {
public:
    explicit TX11Backend(std::unique_ptr<TXDisplay> display) : d_(std::move(display)) {}
    // Closes the forms still shown. The flush sends the requests while the connection is still
    // there, as d_ goes only after this body.
    ~TX11Backend() override {
        for (auto& w : windows_) DestroyWindow(*w);
        d_->X().XFlush(d_->Dpy());
    }

    std::string_view Name() const override { return "x11"; }
    // Kept for the window class name; windows that already exist keep the class they were created
    // with.
    void SetTitle(std::string_view title) override { title_ = title; }

    // Nothing is drawn here. Mapping the window brings an expose event, and the first painting
    // happens when ProcessMessages handles it.
    void ShowForm(TForm& form) override {
        ReleaseRetired();
        auto v = std::make_unique<TFormWindow>();
        v->Form = &form;
        // X refuses to create a window with a zero width or height, so an empty form still gets
        // one pixel.
        const int w = std::max(form.ClientWidth, 1), h = std::max(form.ClientHeight, 1);
        v->X = form.Left, v->Y = form.Top;
        if (form.Position == TPosition::poScreenCenter) {
            // The monitor's own origin is added because it need not be at zero. On a monitor at
            // 1920 that is 1280 wide, a form 400 wide goes to 1920 + 880 / 2 = 2360.
            const TXDisplay::TArea m = d_->Monitor();
            v->X = m.X + (m.W - w) / 2;
            v->Y = m.Y + (m.H - h) / 2;
        }
        const TXlib& X = d_->X();
        // The form's colour is the window background too, so the server itself fills newly exposed
        // parts before Paint gets to them.
        v->Win = X.XCreateSimpleWindow(d_->Dpy(), d_->Root(), v->X, v->Y, unsigned(w), unsigned(h), 0, 0,
                                       d_->Pixel(ColorToRGB(form.Color)));
        // Events are selected before the window is mapped; the other way round, the first expose
        // could be lost and the window stay blank.
        X.XSelectInput(d_->Dpy(), v->Win, kInputEvents);
        SetUpTopLevel(*d_, v->Win, ClassName(), v->X, v->Y, w, h, false,
                      form.BorderStyle != TBorderStyle::bsSizeable);
        SetWindowTitle(*d_, v->Win, form.Caption().view());
        SetWindowIcon(*d_, v->Win, form.Application().Icon);
        v->Canvas = std::make_unique<TXCanvas>(*d_, v->Win);
        // Null when there is no active control or it is not a button; Enter then goes to the form
        // as a key.
        v->Focus = dynamic_cast<TButton*>(form.ActiveControl);
        ApplyCursor(v->Win);
        X.XMapRaised(d_->Dpy(), v->Win);
        X.XFlush(d_->Dpy());
        windows_.push_back(std::move(v));
    }

    // A form that is not shown is passed over without effect. The loop must end after the erase,
    // which invalidates the iterator.
    void HideForm(TForm& form) override {
        for (auto it = windows_.begin(); it != windows_.end(); ++it) {
            if ((*it)->Form != &form) continue;
            DestroyWindow(**it);
            // The record stays until no dispatch runs: the call may come
            // from a handler of this very window.
            retired_.push_back(std::move(*it));
            windows_.erase(it);
            d_->X().XFlush(d_->Dpy());
            return;
        }
    }

    // For the form itself the text becomes the window title. For a control on it the text argument
    // is not used: the repaint reads the control's own Caption(), which must therefore hold the
    // new text before this call.
    void SetCaption(TControl& control, std::string_view text) override {
        for (auto& v : windows_) {
            if (v->Form == &control) {
                SetWindowTitle(*d_, v->Win, text);
                d_->X().XFlush(d_->Dpy());
                return;
            }
            if (&control.Form() == v->Form) RepaintControl(*v, control);
        }
    }

    // The new state is read back from the control while painting, so it must be set before this
    // call.
    void SetEnabled(TControl& control, bool) override {
        for (auto& v : windows_)
            if (&control.Form() == v->Form) RepaintControl(*v, control);
    }

    // As with SetEnabled, the gauge must already hold its new progress.
    void SetProgress(TGauge& gauge, int32_t) override {
        for (auto& v : windows_)
            if (&gauge.Form() == v->Form) RepaintControl(*v, gauge);
    }

    // The cursor is remembered as well as applied, so windows created later start with it. The
    // flush lets it show even when the caller goes on to long work without processing messages.
    void SetCursor(TCursor cursor) override {
        cursor_ = cursor;
        for (auto& v : windows_) ApplyCursor(v->Win);
        for (TBoxWindow* b : boxes_) ApplyCursor(b->Win);
        d_->X().XFlush(d_->Dpy());
    }

    // Nothing to keep: Rectangle is given its brush colour with each call.
    void SetBrushColor(TForm&, TColor) override {}

    // Corners may come in any order. The right and bottom edges are excluded: from 10 to 30 is 20
    // pixels wide, and equal edges draw nothing. A form without a window is ignored.
    void Rectangle(TForm& form, int x1, int y1, int x2, int y2, TColor pen, TColor brush) override {
        TFormWindow* v = WindowOf(form);
        if (v == nullptr) return;
        if (x2 < x1) std::swap(x1, x2);
        if (y2 < y1) std::swap(y1, y2);
        const TRect r{x1, y1, x2 - x1, y2 - y1};
        if (r.Empty()) return;
        // Straight onto the window; nothing keeps it.
        v->Canvas->ClearClip();
        // The fill covers the whole rectangle, so the frame has to be drawn after it.
        v->Canvas->Fill(r, ColorToRGB(brush));
        v->Canvas->Frame(r, ColorToRGB(pen));
        d_->X().XFlush(d_->Dpy());
    }

    void ProcessMessages() override {
        const TXlib& X = d_->X();
        X.XFlush(d_->Dpy());
        // A handler called from Dispatch may come back into this method through a message box. The
        // count lets only the outermost call free hidden forms' records, which the outer calls may
        // still be using.
        ++depth_;
        // The queue is asked again after each event, so events that arrive while a handler runs
        // are handled in the same call.
        while (X.XPending(d_->Dpy()) > 0) {
            XEvent e{};
            X.XNextEvent(d_->Dpy(), &e);
            Dispatch(e);
        }
        --depth_;
        X.XFlush(d_->Dpy());
        if (depth_ == 0) ReleaseRetired();
    }

    // Returns after about a second even when nothing arrives, so a caller that loops on it can
    // check its own conditions.
    void WaitMessage() override {
        WaitForInput(1000);
        ProcessMessages();
    }

    // Blocks until a button or the close box answers, then returns that answer. Forms go on
    // repainting meanwhile, since the loop dispatches events for all windows, but they take no
    // input.
    int MessageBox(std::string_view text, std::string_view caption, uint32_t flags, std::string_view cause) override {
        TBoxWindow box;
        box.Text = text;
        if (!cause.empty()) box.Text += "\n\n" + std::string(cause);  // its own paragraph
        box.Icon = MessageBoxIcon(flags);
        box.Buttons = MessageBoxButtons(flags);
        box.Focus = MessageBoxDefault(flags);
        box.CloseAnswer = MessageBoxCloseAnswer(flags);
        // The size and the button rectangles must be known before the window is placed and
        // created.
        Layout(box);

        const int w = box.W, h = box.H;
        const TXDisplay::TArea m = d_->Monitor();
        int x = m.X + (m.W - w) / 2, y = m.Y + (m.H - h) / 2;
        // The first form still shown counts as the main window. Records in windows_ have a
        // non-null Form, because HideForm moves a record out as it clears it.
        TFormWindow* owner = windows_.empty() ? nullptr : windows_.front().get();
        if (owner != nullptr) {
            // Over the main window, centred on it.
            x = owner->X + (owner->Form->ClientWidth - w) / 2;
            y = owner->Y + (owner->Form->ClientHeight - h) / 2;
        }
        const TXlib& X = d_->X();
        box.Win = X.XCreateSimpleWindow(d_->Dpy(), d_->Root(), x, y, unsigned(w), unsigned(h), 0, 0,
                                        d_->Pixel(ColorToRGB(clBtnFace)));
        X.XSelectInput(d_->Dpy(), box.Win, kInputEvents);
        SetUpTopLevel(*d_, box.Win, ClassName(), x, y, w, h, true, true);
        // Ties the box to the form, so that the window manager keeps it above that form.
        if (owner != nullptr) X.XSetTransientForHint(d_->Dpy(), box.Win, owner->Win);
        SetWindowTitle(*d_, box.Win, caption);
        box.Canvas = std::make_unique<TXCanvas>(*d_, box.Win);
        ApplyCursor(box.Win);
        X.XMapRaised(d_->Dpy(), box.Win);
        // From here the box is the topmost one, and forms and earlier boxes lose input. The list
        // holds the address of a local variable, so the entry must be gone before this method
        // returns.
        boxes_.push_back(&box);
        while (box.Answer == 0) {
            WaitForInput(1000);
            ProcessMessages();
        }
        // Removes this very box: one opened during the loop has returned, and so taken itself off,
        // before the loop can end.
        boxes_.pop_back();
        // The canvas draws on the window, so it is released before the window is destroyed.
        box.Canvas.reset();
        X.XDestroyWindow(d_->Dpy(), box.Win);
        X.XFlush(d_->Dpy());
        return box.Answer;
    }

    // Modal in the same way as MessageBox, but a negative Answer means still open, as 0 is a real
    // answer here: declined. The result is true only for 1, accepted.
    bool ShowLicence(std::string_view caption, std::string_view text) override {
        TLicenceView v;
        LayoutLicence(v, d_->DialogFont(), text);
        const int w = TLicenceView::kWidth, h = TLicenceView::kHeight;
        const TXDisplay::TArea m = d_->Monitor();
        const int x = m.X + (m.W - w) / 2, y = m.Y + (m.H - h) / 2;
        const TXlib& X = d_->X();
        v.Win = X.XCreateSimpleWindow(d_->Dpy(), d_->Root(), x, y, unsigned(w), unsigned(h), 0, 0,
                                      d_->Pixel(ColorToRGB(clBtnFace)));
        X.XSelectInput(d_->Dpy(), v.Win, kInputEvents);
        SetUpTopLevel(*d_, v.Win, ClassName(), x, y, w, h, true, true);
        SetWindowTitle(*d_, v.Win, caption);
        v.Canvas = std::make_unique<TXCanvas>(*d_, v.Win);
        ApplyCursor(v.Win);
        X.XMapRaised(d_->Dpy(), v.Win);
        // Routes this window's events to DispatchLicence; until it is set they would match no
        // record and be dropped.
        licence_ = &v;
        while (v.Answer < 0) {
            WaitForInput(1000);
            ProcessMessages();
        }
        // Cleared before v goes out of scope, or Dispatch would later follow a dangling pointer.
        licence_ = nullptr;
        v.Canvas.reset();
        X.XDestroyWindow(d_->Dpy(), v.Win);
        X.XFlush(d_->Dpy());
        return v.Answer == 1;
    }

    // The window is taken down by HideForm, and no loop of this class waits for a form to close.
    void Close(TForm&) override {}
    void Terminate() override {}

private:
    // The class name must not be empty, so a fixed one stands in until a title is set.
    std::string ClassName() const { return title_.empty() ? std::string("PreSetup") : title_; }

    // Only the hourglass has a cursor of its own. For the others the window's setting is removed
    // and it shows its parent's cursor. The request is not flushed here.
    void ApplyCursor(Window w) {
        if (cursor_ == crHourGlass) d_->X().XDefineCursor(d_->Dpy(), w, d_->WaitCursor());
        else d_->X().XUndefineCursor(d_->Dpy(), w);
    }

    void WaitForInput(int ms) {
        const TXlib& X = d_->X();
        X.XFlush(d_->Dpy());
        // Xlib may already have read events from the socket into its own queue. Polling the socket
        // would not see those and would sleep although there is work to do.
        if (X.XPending(d_->Dpy()) > 0) return;
        pollfd p{X.XConnectionNumber(d_->Dpy()), POLLIN, 0};
        ::poll(&p, 1, ms);  // a signal ends the wait early, as it should
    }

    // Clears Win so that the window is not destroyed twice, and Form so that Paint and
    // DispatchForm ignore a record that is still in use further up the call stack.
    void DestroyWindow(TFormWindow& v) {
        v.Canvas.reset();
        if (v.Win != kNone) d_->X().XDestroyWindow(d_->Dpy(), v.Win);
        v.Win = kNone;
        v.Form = nullptr;
    }

    void ReleaseRetired() {
        // The box test matters when a box is opened outside any dispatch: its loop then brings
        // depth_ back to zero after each round while the box is still up.
        if (depth_ == 0 && boxes_.empty()) retired_.clear();
    }

    // Null when the form has no window, which callers must check.
    TFormWindow* WindowOf(const TForm& form) {
        for (auto& v : windows_)
            if (v->Form == &form) return v.get();
        return nullptr;
    }

    // --- painting --------------------------------------------------------

    // The button that looks like Enter's: the focused one, else the default.
    static bool Framed(const TFormWindow& v, const TButton& b) {
        // Must agree with what Enter does in DispatchForm: a focused but disabled button gives
        // both the frame and the key to the default button.
        return v.Focus != nullptr && v.Focus->Enabled() ? v.Focus == &b : b.Default;
    }

    // Repaints one rectangle from nothing: background first, then the controls in list order, so
    // later ones lie on top. A control of a type not tested below is left out.
    void Paint(TFormWindow& v, const TRect& area) {
        if (v.Form == nullptr || !v.Canvas || area.Empty()) return;
        TXCanvas& c = *v.Canvas;
        c.SetClip(area);
        c.Fill(area, ColorToRGB(v.Form->Color));
        for (TControl* ctl : v.Form->Controls()) {
            const TRect r = RectOf(*ctl);
            if (auto* b = dynamic_cast<TButton*>(ctl)) {
                TButtonLook look;
                look.Enabled = b->Enabled();
                look.Framed = Framed(v, *b);
                look.Focused = v.Focus == b;
                look.Pressed = v.Pressed == b;
                DrawButton(c, area, r, b->Caption().view(), look);
            } else if (auto* l = dynamic_cast<TLabel*>(ctl)) {
                // An opaque label wipes its own rectangle, which shows where it overlaps a control
                // drawn earlier.
                if (!l->Transparent) c.Fill(Intersect(area, r), ColorToRGB(v.Form->Color));
                DrawLabel(c, area, r, l->Caption().view(), l->ShowAccelChar, l->WordWrap, {0, 0, 0});
            } else if (auto* g = dynamic_cast<TGauge*>(ctl)) {
                // A range of 10 to 50 with progress 30 gives 20 / 40 = 0.5. An empty or reversed
                // range counts as no progress, which also avoids dividing by zero.
                const int32_t span = g->MaxValue - g->MinValue;
                const double f = span > 0 ? double(g->Progress() - g->MinValue) / span : 0.0;
                DrawGauge(c, area, r, f, ColorToRGB(g->ForeColor), ColorToRGB(g->BackColor));
            } else if (auto* im = dynamic_cast<TImage*>(ctl)) {
                const TBitmap& pic = im->Picture;
                TRect pr = r;
                // The picture is not scaled. With AutoSize it shows at its full size whatever the
                // control's size; otherwise the control's rectangle cuts it off.
                if (im->AutoSize && !pic.Empty()) pr.W = pic.Width(), pr.H = pic.Height();
                const TRect clip = Intersect(area, pr);
                if (!clip.Empty()) {
                    c.SetClip(clip);
                    c.Picture(pic, pr.X, pr.Y);
                    // Puts the wider clip back, or the controls after this one would be cut to the
                    // picture.
                    c.SetClip(area);
                }
            }
        }
        c.ClearClip();
    }

    // Repaints whatever lies within the control's rectangle, not the control alone. The flush is
    // needed because callers may be outside ProcessMessages.
    void RepaintControl(TFormWindow& v, TControl& c) {
        Paint(v, RectOf(c));
        d_->X().XFlush(d_->Dpy());
    }

    // A change of focus can move the frame between two buttons or away from the default one, so
    // all are redrawn. Going button by button leaves drawings on the rest of the form untouched.
    void RepaintButtons(TFormWindow& v) {
        for (TControl* c : v.Form->Controls())
            if (dynamic_cast<TButton*>(c) != nullptr) Paint(v, RectOf(*c));
    }

    // Works from the top down: text, then buttons, then the box size. Text of 200 by 26 without an
    // icon and with one button gives a width of 14 + 202 + 14 = 230, the button at x = (230 - 75)
    // / 2 = 77 and y = 14 + 26 + 14 = 54, and a height of 54 + 23 + 12 = 89.
    void Layout(TBoxWindow& b) {
        const TXFont& font = d_->DialogFont();
        const int iconW = b.Icon == TMsgIcon::None ? 0 : 32 + 14;
        const TTextSize t = MeasureText(font, b.Text, 360);
        // Empty text still takes one line, so the box keeps its shape.
        const int th = std::max(t.H, font.LineHeight());
        const int top = 14;
        // The taller of text and icon decides. Text 13 high beside the 32-pixel icon starts at 14
        // + (32 - 13) / 2 = 23.
        const int bodyH = std::max(th, b.Icon == TMsgIcon::None ? 0 : 32);
        // The text beside the icon, centred on it when it is shorter.
        const int ty = top + (bodyH - th) / 2;
        b.TextRect = {14 + iconW, ty, std::max(t.W, 1) + 2, th};
        const int bw = 75, bh = 23, gap = 8;
        const int n = int(b.Buttons.size());
        const int buttonsW = n * bw + (n - 1) * gap;
        // Wide enough for the text or the buttons, whichever needs more. Three buttons take 3 * 75
        // + 2 * 8 = 241, so at least 269 with the margins.
        const int w = std::max(b.TextRect.X + b.TextRect.W + 14, buttonsW + 28);
        int bx = (w - buttonsW) / 2;
        const int by = top + bodyH + 14;
        b.ButtonRects.clear();
        for (int i = 0; i < n; ++i, bx += bw + gap) b.ButtonRects.push_back({bx, by, bw, bh});
        b.W = w;
        b.H = by + bh + 12;
    }

    void Paint(TBoxWindow& b, const TRect& area) {
        if (!b.Canvas || area.Empty()) return;
        TXCanvas& c = *b.Canvas;
        c.SetClip(area);
        c.Fill(area, ColorToRGB(clBtnFace));
        // The icon's place has to match the margins of 14 that Layout reserves for it.
        DrawIcon(c, area, 14, 14, b.Icon);
        // The message is drawn without accelerator marks, unlike the button captions, and wrapped.
        DrawLabel(c, area, b.TextRect, b.Text, false, true, {0, 0, 0});
        for (std::size_t i = 0; i < b.Buttons.size(); ++i) {
            TButtonLook look;
            look.Framed = look.Focused = i == b.Focus;
            look.Pressed = int(i) == b.Pressed;
            DrawButton(c, area, b.ButtonRects[i], b.Buttons[i].Caption, look);
        }
        c.ClearClip();
    }

    // --- input -----------------------------------------------------------

    void Dispatch(XEvent& e) {
        const Window w = e.xany.window;
        if (licence_ != nullptr && licence_->Win == w) {
            DispatchLicence(*licence_, e);
            return;
        }
        for (TBoxWindow* b : boxes_)
            if (b->Win == w) {
                // Only the topmost box takes input.
                DispatchBox(*b, e, b == boxes_.back());
                return;
            }
        for (auto& v : windows_)
            if (v->Win == w) {
                DispatchForm(*v, e, boxes_.empty());
                return;
            }
    }

    bool IsClose(const XEvent& e) {
        // The data is read as longs only for format 32; in other formats the same bytes hold
        // something else.
        return e.type == kClientMessage && e.xclient.format == 32 &&
               Atom(e.xclient.data.l[0]) == d_->Intern("WM_DELETE_WINDOW");
    }

    // Exposes are handled before the input test, so a form under a message box still repaints.
    // Calls into the form come last in each branch, because a handler may hide the form and leave
    // v.Form null.
    void DispatchForm(TFormWindow& v, XEvent& e, bool input) {
        if (e.type == kExpose) {
            Paint(v, {e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height});
            return;
        }
        if (!input || v.Form == nullptr) return;
        TForm& form = *v.Form;
        if (IsClose(e)) {
            form.CloseRequest();
        } else if (e.type == kKeyPress) {
            const TKeyInput k = ReadKey(d_->X(), e);
            switch (k.Key) {
                case TKey::Enter:
                    // The focused button, else the default one.
                    if (v.Focus != nullptr && v.Focus->Enabled()) form.PressButton(*v.Focus);
                    else form.KeyPress('\r');
                    break;
                case TKey::Space:
                    // Unlike Enter, Space does not fall back to the default button.
                    if (v.Focus != nullptr && v.Focus->Enabled()) form.PressButton(*v.Focus);
                    break;
                case TKey::Escape: form.KeyPress('\x1b'); break;
                case TKey::Next: MoveFocus(v, 1); break;
                case TKey::Previous: MoveFocus(v, -1); break;
                case TKey::Char: form.KeyPress(k.Char); break;
                case TKey::None: break;
            }
        } else if (e.type == kButtonPress && e.xbutton.button == 1) {
            // Pressing only arms the button and gives it the focus; its action waits for the
            // release.
            for (TControl* c : form.Controls()) {
                auto* b = dynamic_cast<TButton*>(c);
                if (b == nullptr || !b->Enabled() || !RectOf(*b).Contains(e.xbutton.x, e.xbutton.y)) continue;
                v.Pressed = b;
                v.Focus = b;
                RepaintButtons(v);
                break;
            }
        } else if (e.type == kButtonRelease && e.xbutton.button == 1 && v.Pressed != nullptr) {
            TButton* b = v.Pressed;
            // Cleared before the form is called: its handler may run a nested loop or hide the
            // form, and must not leave a press behind.
            v.Pressed = nullptr;
            RepaintButtons(v);
            // Letting go outside the button cancels the click.
            if (RectOf(*b).Contains(e.xbutton.x, e.xbutton.y)) form.PressButton(*b);
        }
    }

    // Collects the enabled buttons afresh each time, in control order, since any of them may have
    // been switched on or off since the last move.
    void MoveFocus(TFormWindow& v, int step) {
        std::vector<TButton*> order;
        for (TControl* c : v.Form->Controls())
            if (auto* b = dynamic_cast<TButton*>(c); b != nullptr && b->Enabled()) order.push_back(b);
        if (order.empty()) return;
        auto it = std::find(order.begin(), order.end(), v.Focus);
        const int n = int(order.size());
        // Without a usable focus the start is chosen so that one step lands on an end: forwards -1
        // + 1 = 0, the first; backwards 0 - 1, which wraps to the last.
        const int at = it == order.end() ? (step > 0 ? -1 : 0) : int(it - order.begin());
        // The remainder of a negative number is negative in C++, hence the added n. With three
        // buttons, back from the first: -1 % 3 = -1, plus 3 is 2, the last.
        v.Focus = order[std::size_t(((at + step) % n + n) % n)];
        RepaintButtons(v);
        d_->X().XFlush(d_->Dpy());
    }

    void DispatchBox(TBoxWindow& b, XEvent& e, bool input) {
        if (e.type == kExpose) {
            Paint(b, {e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height});
            return;
        }
        // Once there is an answer, further events from the same round must not replace it; the
        // loop in MessageBox looks at it only after the queue is drained.
        if (!input || b.Answer != 0) return;
        const int n = int(b.Buttons.size());
        if (IsClose(e)) {
            b.Answer = b.CloseAnswer;
        } else if (e.type == kKeyPress) {
            const TKeyInput k = ReadKey(d_->X(), e);
            switch (k.Key) {
                case TKey::Enter:
                case TKey::Space: b.Answer = b.Buttons[b.Focus].Id; break;
                case TKey::Escape:
                    // As the system's boxes: only where Cancel or a lone OK can answer it.
                    if (b.CloseAnswer == IDCANCEL || n == 1) b.Answer = b.CloseAnswer;
                    break;
                case TKey::Next:
                case TKey::Previous:
                    // Wraps around at both ends by the same arithmetic as MoveFocus. A lone button
                    // keeps the focus.
                    b.Focus = std::size_t(((int(b.Focus) + (k.Key == TKey::Next ? 1 : -1)) % n + n) % n);
                    Paint(b, {0, 0, b.W, b.H});
                    break;
                case TKey::Char:
                    // The first button whose mnemonic matches wins.
                    for (const TMsgButton& mb : b.Buttons)
                        if (IsMnemonic(mb.Caption, k.Char)) {
                            b.Answer = mb.Id;
                            break;
                        }
                    break;
                case TKey::None: break;
            }
        } else if (e.type == kButtonPress && e.xbutton.button == 1) {
            // The search needs no early exit, as Layout leaves a gap between the buttons and at
            // most one can match.
            for (int i = 0; i < n; ++i)
                if (b.ButtonRects[std::size_t(i)].Contains(e.xbutton.x, e.xbutton.y)) {
                    b.Pressed = i;
                    b.Focus = std::size_t(i);
                    Paint(b, {0, 0, b.W, b.H});
                }
        } else if (e.type == kButtonRelease && e.xbutton.button == 1 && b.Pressed >= 0) {
            const int i = b.Pressed;
            b.Pressed = -1;
            Paint(b, {0, 0, b.W, b.H});
            if (b.ButtonRects[std::size_t(i)].Contains(e.xbutton.x, e.xbutton.y)) b.Answer = b.Buttons[std::size_t(i)].Id;
        }
    }

    // Keys: Up/Down a line, Page Up/Down a page, Home/End; Tab, Shift+Tab,
    // Left and Right move the focus between the buttons; Enter and Space
    // press the focused one; the mnemonic letters; Escape and the close box
    // decline. The mouse: the wheel scrolls, a click on the bar's track
    // pages, a click on a button presses it on release.
    void DispatchLicence(TLicenceView& v, XEvent& e) {
        if (e.type == kExpose) {
            PaintLicence(v, {e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height});
            return;
        }
        const TRect all{0, 0, TLicenceView::kWidth, TLicenceView::kHeight};
        // Negative counts scroll towards the start. Only the text field is repainted, and only
        // when ScrollLicence reports true.
        auto scroll = [&](int lines) {
            if (ScrollLicence(v, lines)) PaintLicence(v, v.Field);
        };
        if (IsClose(e)) {
            v.Answer = 0;
        } else if (e.type == kKeyPress) {
            // ReadKey is of no use here: it folds Up and Left into one meaning, while in this
            // window Up scrolls and Left moves the focus.
            char buf[8] = {};
            KeySym sym = 0;
            const int n = d_->X().XLookupString(&e.xkey, buf, sizeof buf, &sym, nullptr);
            const bool shift = (e.xkey.state & kShiftMask) != 0;
            if (sym == kXK_Up) scroll(-1);
            else if (sym == kXK_Down) scroll(1);
            else if (sym == kXK_Prior) scroll(-v.Visible);
            else if (sym == kXK_Next) scroll(v.Visible);
            else if (sym == kXK_Home) scroll(-int(v.Lines.size()));
            else if (sym == kXK_End) scroll(int(v.Lines.size()));
            else if (sym == kXK_Tab || sym == kXK_ISO_Left_Tab || sym == kXK_Left || sym == kXK_Right) {
                (void)shift;  // two buttons: forwards and backwards are alike
                // Swaps 0 and 1, and so works only while there are exactly two buttons.
                v.Focus = 1 - v.Focus;
                PaintLicence(v, all);
            } else if (sym == kXK_Return || sym == kXK_KP_Enter || sym == kXK_space) {
                // Button 0 accepts and button 1 declines; the mnemonics and the mouse release
                // below follow the same order.
                v.Answer = v.Focus == 0 ? 1 : 0;
            } else if (sym == kXK_Escape) {
                v.Answer = 0;
            } else if (n == 1 && (e.xkey.state & kControlMask) == 0) {
                if (IsMnemonic(TLicenceView::kButtons[0], buf[0])) v.Answer = 1;
                else if (IsMnemonic(TLicenceView::kButtons[1], buf[0])) v.Answer = 0;
            }
        } else if (e.type == kButtonPress && (e.xbutton.button == 4 || e.xbutton.button == 5)) {
            // X reports the wheel as presses of button 4 for up and 5 for down; each notch moves
            // three lines.
            scroll(e.xbutton.button == 4 ? -3 : 3);
        } else if (e.type == kButtonPress && e.xbutton.button == 1) {
            const int px = e.xbutton.x, py = e.xbutton.y;
            for (int i = 0; i < 2; ++i)
                if (v.Buttons[i].Contains(px, py)) {
                    v.Pressed = i;
                    v.Focus = std::size_t(i);
                    PaintLicence(v, all);
                }
            // An empty thumb means no paging. A click on the thumb itself does nothing; above it
            // pages back, below it forwards.
            const TRect thumb = LicenceThumb(v);
            if (v.Bar.Contains(px, py) && !thumb.Empty() && !thumb.Contains(px, py))
                scroll(py < thumb.Y ? -v.Visible : v.Visible);
        } else if (e.type == kButtonRelease && e.xbutton.button == 1 && v.Pressed >= 0) {
            const int i = v.Pressed;
            v.Pressed = -1;
            PaintLicence(v, all);
            if (v.Buttons[i].Contains(e.xbutton.x, e.xbutton.y)) v.Answer = i == 0 ? 1 : 0;
        }
    }

    // Declared first and so destroyed last, after the records whose canvases refer to it.
    std::unique_ptr<TXDisplay> d_;
    TLicenceView* licence_ = nullptr;
    std::string title_;
    // In the order shown. Held by pointer, so a record keeps its address when the list grows
    // during one of its handlers.
    std::vector<std::unique_ptr<TFormWindow>> windows_;
    // Records of hidden forms, with window and canvas already gone, waiting for ReleaseRetired.
    std::vector<std::unique_ptr<TFormWindow>> retired_;
    // A stack with the topmost box last; the boxes themselves are locals of running MessageBox
    // calls.
    std::vector<TBoxWindow*> boxes_;
    TCursor cursor_ = crDefault;
    // The number of ProcessMessages calls now running, one inside another.
    int depth_ = 0;
};

}  // namespace

// Returns null when no display can be opened, so the caller must check before using the backend.
std::unique_ptr<TBackend> CreateX11Backend() {
    auto display = TXDisplay::Open();
    if (!display) return nullptr;
    return std::make_unique<TX11Backend>(std::move(display));
}

}  // namespace stowix
