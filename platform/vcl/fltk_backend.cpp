// The window through FLTK. Every FLTK widget is held by a unique_ptr of the
// view that made it; children are declared after their window so they leave
// it before it goes (an FLTK group deletes only the children still in it).

#include "platform/vcl/fltk_backend.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/controls.h"
#include "platform/rtl/cp1252.h"
#include "platform/vcl/fltk_display.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/mnemonic.h"

// After our own headers: FLTK's bring the X headers' macros with them.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

namespace stowix {
#undef None
#undef KeyPress

namespace {

constexpr int kFontSize = 12;  // the system's 8-point dialog font at 96 dpi

// System colours must pass through ColorToRGB first: clBtnFace has only the top bit and index 15
// set, and becomes 192, 192, 192 here.
Fl_Color ToFl(TColor c) {
    const TRGB rgb = ColorToRGB(c);
    return fl_rgb_color(rgb.R, rgb.G, rgb.B);
}

const Fl_Color kButtonFace = fl_rgb_color(192, 192, 192);

// A button: the default one also answers Enter; the label's "&" letter,
// alone or with Alt, presses every button (FLTK's own mnemonic handling,
// which a shortcut such as the default button's Enter would hide).
class TFlButton : public Fl_Button {
public:
    // Only the default button gets a shortcut. For the others shortcut() stays 0, which handle()
    // uses to tell whether FLTK tests the label's letter itself.
    TFlButton(int x, int y, int w, int h, bool isDefault) : Fl_Button(x, y, w, h), default_(isDefault) {
        box(FL_UP_BOX);
        color(kButtonFace);
        labelsize(kFontSize);
        if (isDefault) shortcut(FL_Enter);
    }
    // A shortcut of FL_Enter does not match the keypad's Enter, so that key is compared
    // separately. Both extra cases need active_r(), which is false when the button or a parent is
    // disabled; everything else goes to Fl_Button.
    int handle(int event) override {
        if (event == FL_SHORTCUT && active_r() &&
            ((default_ && Fl::event_key() == FL_KP_Enter) || (shortcut() != 0 && test_shortcut()))) {
            do_callback();
            return 1;
        }
        return Fl_Button::handle(event);
    }
    // The frame is drawn after the button, over its outermost pixels; drawn before, it would be
    // covered by the box.
    void draw() override {
        Fl_Button::draw();
        if (default_) {  // the default button carries a dark frame
            fl_color(active_r() ? FL_BLACK : FL_DARK3);
            fl_rect(x(), y(), w(), h());
        }
    }

private:
    bool default_;
};

// A text with its mnemonic shown as in buttons.
class TFlLabel : public Fl_Box {
public:
    // Without FL_ALIGN_INSIDE the text would be placed outside the widget's rectangle.
    // SHORTCUT_LABEL turns "&" into an underline; without the flag the ampersand is shown as it
    // is.
    TFlLabel(int x, int y, int w, int h, bool accel, bool wrap) : Fl_Box(x, y, w, h) {
        box(FL_NO_BOX);
        labelsize(kFontSize);
        align(Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP | (wrap ? FL_ALIGN_WRAP : 0)));
        if (accel) set_flag(SHORTCUT_LABEL);
    }
};

// A horizontal gauge: single black border, background, the done part in the
// fore colour.
class TFlGauge : public Fl_Widget {
public:
    // Position and size are copied once, while colours, range and progress are read through the
    // reference at each draw. The gauge must therefore outlive this widget.
    TFlGauge(TGauge& g) : Fl_Widget(g.Left, g.Top, g.Width, g.Height), gauge_(g) {}
    void draw() override {
        fl_color(ToFl(gauge_.BackColor));
        fl_rectf(x(), y(), w(), h());
        const int32_t span = gauge_.MaxValue - gauge_.MinValue;
        // An empty range would divide by zero, and a width of 2 or less is all border. Otherwise
        // the inner width is shared out in proportion: range 0 to 200, progress 50 and width 102
        // give 50 * 100 / 200 = 25 pixels.
        if (span > 0 && w() > 2) {
            const long done = long(gauge_.Progress() - gauge_.MinValue) * (w() - 2) / span;
            fl_color(ToFl(gauge_.ForeColor));
            fl_rectf(x() + 1, y() + 1, int(done), h() - 2);
        }
        fl_color(FL_BLACK);
        fl_rect(x(), y(), w(), h());
    }

private:
    TGauge& gauge_;
};

// The picture at the control's top-left pixel (a box label would be inset).
class TFlPicture : public Fl_Widget {
public:
    // The image is borrowed from the view's Images; a null one, used for an empty picture, draws
    // nothing.
    TFlPicture(int x, int y, int w, int h, Fl_Image* image) : Fl_Widget(x, y, w, h), image_(image) {}
    void draw() override {
        if (image_ != nullptr) image_->draw(x(), y(), w(), h());
    }

private:
    Fl_Image* image_;
};

// The message box icon, drawn from primitives in a fixed 32 by 32 square. A value without a case
// of its own keeps the initial settings, a black "!" on a yellow disc.
class TFlIcon : public Fl_Widget {
public:
    TFlIcon(int x, int y, TMsgIcon icon) : Fl_Widget(x, y, 32, 32), icon_(icon) {}
    void draw() override {
        const char* mark = "!";
        Fl_Color disc = fl_rgb_color(255, 220, 0), ink = FL_BLACK;
        switch (icon_) {
            case TMsgIcon::Stop: mark = "X"; disc = fl_rgb_color(200, 0, 0); ink = FL_WHITE; break;
            case TMsgIcon::Question: mark = "?"; disc = fl_rgb_color(0, 0, 160); ink = FL_WHITE; break;
            case TMsgIcon::Information: mark = "i"; disc = fl_rgb_color(0, 0, 160); ink = FL_WHITE; break;
            default: break;
        }
        fl_color(disc);
        fl_pie(x(), y(), w(), h(), 0, 360);
        fl_color(FL_BLACK);
        fl_arc(x(), y(), w(), h(), 0, 360);
        fl_color(ink);
        fl_font(FL_HELVETICA_BOLD, 22);
        fl_draw(mark, x(), y(), w(), h(), FL_ALIGN_CENTER);
    }

private:
    TMsgIcon icon_;
};

// The window of one form and its widgets.
struct TFormView {
    // Null once the form is hidden. The window and button callbacks test this before they touch
    // the form or its controls.
    TForm* Form = nullptr;
    std::unique_ptr<Fl_Window> Window;
    std::vector<std::unique_ptr<Fl_Widget>> Widgets;   // after Window: destroyed first
    // The widgets hold plain pointers to these. They go before the widgets do, which works because
    // TFlPicture uses its image only while drawing.
    std::vector<std::unique_ptr<Fl_RGB_Image>> Images;
    // Finds the widget for a control; the pointers are owned by Widgets. Controls of a kind
    // AddControl does not draw have no entry.
    std::map<TControl*, Fl_Widget*> ByControl;
};

// Keeps one TFormView for each shown form. Calls from the program look up the widget by control
// and change it; FLTK callbacks go the other way, into TForm's KeyPress, PressButton and
// CloseRequest. Events are handled only while ProcessMessages, WaitMessage or the loop in
// MessageBox runs.
class TFltkBackend : public TBackend {
public:
    TFltkBackend() = default;
    // Windows are hidden before their views are destroyed, and the final flush sends the closing
    // requests to the display even though no event loop runs afterwards.
    ~TFltkBackend() override {
        for (auto& v : views_)
            if (v->Window) v->Window->hide();
        views_.clear();
        retired_.clear();
        Fl::flush();
    }

    std::string_view Name() const override { return "fltk"; }
    // Nothing to do: each window takes its title from its form's caption.
    void SetTitle(std::string_view) override {}

    // Builds the whole view before the window appears, so the first paint already has its
    // controls. The view joins views_ last; until then SetCaption, SetEnabled and the other
    // lookups do not find it.
    void ShowForm(TForm& form) override {
        retired_.clear();
        auto view = std::make_unique<TFormView>();
        view->Form = &form;
        // A form whose client size is zero or negative still gets a window of one pixel.
        const int w = std::max(form.ClientWidth, 1), h = std::max(form.ClientHeight, 1);
        view->Window = std::make_unique<Fl_Window>(w, h);
        Fl_Window& win = *view->Window;
        // An FLTK window makes itself the current group when constructed, and widgets created
        // later would join it by themselves. Ending that leaves the explicit add() in AddControl
        // as the one way in.
        win.end();
        // The converted text is a temporary, so the window must take a copy; label() would keep a
        // dangling pointer.
        win.copy_label(Cp1252ToUtf8(form.Caption().view()).c_str());
        win.color(ToFl(form.Color));
        win.box(FL_FLAT_BOX);
        // Equal minimum and maximum sizes stop the user from resizing the window.
        if (form.BorderStyle != TBorderStyle::bsSizeable) win.size_range(w, h, w, h);
        if (form.Position == TPosition::poScreenCenter) {
            int sx, sy, sw, sh;
            Fl::screen_work_area(sx, sy, sw, sh);
            // Centres within the work area, which may not start at 0: a 400 pixel wide form in an
            // area 1920 wide starting at 0 lands at x = 760.
            win.position(sx + (sw - w) / 2, sy + (sh - h) / 2);
        } else {
            win.position(form.Left, form.Top);
        }
        // The view's address stays the same when the unique_ptr moves into views_ and later into
        // retired_, so the callback argument remains valid as long as the view exists.
        win.callback(WindowCallback, view.get());
        const TBitmap& icon = form.Application().Icon;
        if (!icon.Empty()) {
            // The window copies the icon's pixels.
            const Fl_RGB_Image image(icon.Pixels().data(), icon.Width(), icon.Height(), 3);
            win.icon(&image);
        }
        for (TControl* c : form.Controls()) AddControl(*view, *c);
        win.show();
        // The cursor is set on the native window, which show() creates, so this comes after it. A
        // busy cursor chosen earlier thus also covers a form shown later.
        win.cursor(CursorOf(cursor_));
        if (form.ActiveControl != nullptr) {
            // An ActiveControl without a widget in this view is ignored, and FLTK's own choice of
            // focus stands.
            auto it = view->ByControl.find(form.ActiveControl);
            if (it != view->ByControl.end()) it->second->take_focus();
        }
        Fl::flush();
        views_.push_back(std::move(view));
    }

    // A form without a view is left alone. Clearing Form disarms the callbacks of the hidden
    // window, whose view still exists for a while.
    void HideForm(TForm& form) override {
        for (auto it = views_.begin(); it != views_.end(); ++it) {
            if ((*it)->Form != &form) continue;
            (*it)->Window->hide();
            (*it)->Form = nullptr;
            // Kept until later: the call may come from one of its callbacks.
            retired_.push_back(std::move(*it));
            // After the move this slot holds null, and other loops dereference every entry, so it
            // must go at once. The erase invalidates the iterator, hence the return straight
            // after.
            views_.erase(it);
            Fl::flush();
            return;
        }
    }

    // A form is itself a control, so it is compared first and changes the window title; other
    // controls go through the map. The text is copied, since utf8 ends with this call.
    void SetCaption(TControl& control, std::string_view text) override {
        const std::string utf8 = Cp1252ToUtf8(text);
        for (auto& v : views_) {
            if (&control == v->Form) {
                v->Window->copy_label(utf8.c_str());
                return;
            }
            if (Fl_Widget* w = Find(*v, control)) {
                w->copy_label(utf8.c_str());
                w->redraw_label();
                return;
            }
        }
    }

    // The form itself has no entry in the map, so passing it changes nothing.
    void SetEnabled(TControl& control, bool enabled) override {
        for (auto& v : views_)
            if (Fl_Widget* w = Find(*v, control)) {
                if (enabled) w->activate();
                else w->deactivate();
                return;
            }
    }

    // The value is not needed, because TFlGauge reads the gauge when it draws. redraw() only marks
    // the widget; the bar changes on screen at the next flush or event check.
    void SetProgress(TGauge& gauge, int32_t) override {
        for (auto& v : views_)
            if (Fl_Widget* w = Find(*v, gauge)) w->redraw();
    }

    // The cursor is remembered for windows not yet shown and applied to those that are, an open
    // message box included. The flush makes it visible even if the caller then works on without
    // handling events.
    void SetCursor(TCursor cursor) override {
        cursor_ = cursor;
        for (auto& v : views_) v->Window->cursor(CursorOf(cursor));
        if (box_ != nullptr) box_->cursor(CursorOf(cursor));
        Fl::flush();
    }

    void SetBrushColor(TForm&, TColor) override {}

    void Rectangle(TForm& form, int x1, int y1, int x2, int y2, TColor pen, TColor brush) override {
        TFormView* v = ViewOf(form);
        // Drawing needs a native window, so a form that is hidden or not yet shown is skipped.
        if (v == nullptr || !v->Window->shown()) return;
        // Corners may come in any order. From x1 = 10, x2 = 4 the swap gives 4 and 10, a width of
        // 6, covering columns 4 to 9: the right edge is exclusive.
        if (x2 < x1) std::swap(x1, x2);
        if (y2 < y1) std::swap(y1, y2);
        const int w = x2 - x1, h = y2 - y1;
        if (w <= 0 || h <= 0) return;
        // Straight onto the window: nothing keeps it, an expose paints over it.
        v->Window->make_current();
        fl_push_clip(0, 0, v->Window->w(), v->Window->h());
        fl_color(ToFl(brush));
        fl_rectf(x1, y1, w, h);
        fl_color(ToFl(pen));
        fl_rect(x1, y1, w, h);
        fl_pop_clip();
        Fl::flush();  // also sends the drawing to the server
    }

    // Handles what is pending and returns without waiting for more.
    void ProcessMessages() override { Fl::check(); }

    // Waits for an event, but returns after about a second if none comes, so the caller's loop can
    // look at its own state again.
    void WaitMessage() override { Fl::wait(1.0); }

    // Measures the text, lays out the box and then runs its own event loop until a choice is made.
    // Other handlers can run inside that loop, so a second box may open before this one returns.
    int MessageBox(std::string_view text, std::string_view caption, uint32_t flags) override {
        const auto buttons = MessageBoxButtons(flags);
        const std::size_t def = MessageBoxDefault(flags);
        const TMsgIcon icon = MessageBoxIcon(flags);
        const std::string body = Cp1252ToUtf8(text);

        // fl_measure uses the current font, so the label's font and size must be selected first.
        fl_font(FL_HELVETICA, kFontSize);
        // On input the width is the limit at which lines wrap; on return both values hold the size
        // actually used.
        int tw = 300, th = 0;
        fl_measure(body.c_str(), tw, th, 0);
        tw = std::max(tw + 8, 60);  // the label draws a little inside its box
        th = std::max(th, 16);
        const int iconW = icon == TMsgIcon::None ? 0 : 32 + 14;
        const int bw = 75, bh = 23, gap = 8;
        const int buttonsW = int(buttons.size()) * bw + (int(buttons.size()) - 1) * gap;
        // With an icon, two buttons and text measured at 200 x 30, tw is 208 and buttonsW 158. The
        // width is the larger of 14 + 46 + 208 + 14 = 282 and 186; the height is 14 + 32 + 14 + 23
        // + 12 = 95.
        const int w = std::max(14 + iconW + tw + 14, buttonsW + 28);
        const int h = 14 + std::max(th, icon == TMsgIcon::None ? 0 : 32) + 14 + bh + 12;

        Fl_Window win(w, h);
        win.end();
        win.copy_label(Cp1252ToUtf8(caption).c_str());
        // Must be set before show(). While the box is up, input to the program's other windows is
        // held back.
        win.set_modal();
        win.size_range(w, h, w, h);
        std::vector<std::unique_ptr<Fl_Widget>> widgets;  // after win: destroyed first
        if (icon != TMsgIcon::None) {
            widgets.push_back(std::make_unique<TFlIcon>(14, 14, icon));
            win.add(widgets.back().get());
        }
        auto label = std::make_unique<Fl_Box>(14 + iconW, 14, tw, std::max(th, 32));
        label->copy_label(body.c_str());
        label->labelsize(kFontSize);
        label->align(Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_WRAP));
        win.add(label.get());
        widgets.push_back(std::move(label));

        // Zero means that nothing has been chosen yet, and the loop below runs on it.
        struct TChoice {
            int Answer = 0;
        } choice;
        struct TPick {
            TChoice* Choice;
            int Id;
        };
        std::vector<TPick> picks;
        // The callbacks keep pointers to the elements of picks. Without this reservation a growing
        // vector would move them and leave the earlier buttons with dangling pointers.
        picks.reserve(buttons.size());
        int bx = (w - buttonsW) / 2;
        const int by = h - 12 - bh;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            auto b = std::make_unique<TFlButton>(bx, by, bw, bh, i == def);
            b->copy_label(std::string(buttons[i].Caption).c_str());
            picks.push_back({&choice, buttons[i].Id});
            b->callback([](Fl_Widget*, void* p) {
                auto* pick = static_cast<TPick*>(p);
                pick->Choice->Answer = pick->Id;
            }, &picks.back());
            win.add(b.get());
            if (i == def) b->take_focus();
            widgets.push_back(std::move(b));
            bx += bw + gap;
        }
        // Replaces FLTK's default callback, which would hide the window. The close box and Escape
        // only record an answer here; if that answer is 0, the box stays open.
        TPick closePick{&choice, MessageBoxCloseAnswer(flags)};
        win.callback([](Fl_Widget*, void* p) {
            auto* pick = static_cast<TPick*>(p);
            pick->Choice->Answer = pick->Id;
        }, &closePick);

        // Over the main window when one shows, else in the middle of the screen.
        if (!views_.empty() && views_.front()->Window->shown()) {
            const Fl_Window& owner = *views_.front()->Window;
            win.position(owner.x() + (owner.w() - w) / 2, owner.y() + (owner.h() - h) / 2);
        } else {
            int sx, sy, sw, sh;
            Fl::screen_work_area(sx, sy, sw, sh);
            win.position(sx + (sw - w) / 2, sy + (sh - h) / 2);
        }
        // Saved and restored so that, when a nested box closes, SetCursor again reaches the box
        // beneath it.
        Fl_Window* outer = box_;
        box_ = &win;
        win.show();
        win.cursor(CursorOf(cursor_));
        while (choice.Answer == 0 && win.shown()) Fl::wait();
        box_ = outer;
        win.hide();
        Fl::flush();
        // A window that was hidden without any choice counts as closed.
        return choice.Answer != 0 ? choice.Answer : MessageBoxCloseAnswer(flags);
    }

    // Nothing to do: TForm::Close calls HideForm itself for a form that is not the main one.
    void Close(TForm&) override {}
    void Terminate() override { Fl::awake(); }

private:
    // Every cursor other than the hourglass is shown as the default one.
    static Fl_Cursor CursorOf(TCursor c) { return c == crHourGlass ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT; }

    static void WindowCallback(Fl_Widget*, void* p) {
        // FLTK calls this for the close box and for Escape. Escape presses a
        // Cancel button if the form has one, and otherwise does nothing.
        auto* view = static_cast<TFormView*>(p);
        if (view->Form == nullptr) return;
        // Both cases arrive through the same callback; the current event tells the Escape key from
        // the close box.
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
            view->Form->KeyPress('\x1b');
            return;
        }
        view->Form->CloseRequest();
    }

    // An FLTK callback carries a single pointer, so the button travels with its view, through
    // which the callback learns whether the form is still shown.
    struct TButtonRef {
        TFormView* View;
        TButton* Button;
    };

    static void ButtonCallback(Fl_Widget*, void* p) {
        auto* ref = static_cast<TButtonRef*>(p);
        if (ref->View->Form != nullptr) ref->View->Form->PressButton(*ref->Button);
    }

    // Makes the widget that fits the control's type and hands it to the view; a control of any
    // other type is skipped without an error. The view owns the widget, while the window and the
    // map only point to it.
    void AddControl(TFormView& v, TControl& c) {
        std::unique_ptr<Fl_Widget> w;
        if (auto* b = dynamic_cast<TButton*>(&c)) {
            auto fb = std::make_unique<TFlButton>(c.Left, c.Top, c.Width, c.Height, b->Default);
            // Each reference is allocated on its own, so its address holds when the vector grows.
            // The entries stay until the backend is destroyed.
            buttonRefs_.push_back(std::make_unique<TButtonRef>(TButtonRef{&v, b}));
            fb->callback(ButtonCallback, buttonRefs_.back().get());
            w = std::move(fb);
        } else if (auto* l = dynamic_cast<TLabel*>(&c)) {
            w = std::make_unique<TFlLabel>(c.Left, c.Top, c.Width, c.Height, l->ShowAccelChar, l->WordWrap);
        } else if (auto* g = dynamic_cast<TGauge*>(&c)) {
            w = std::make_unique<TFlGauge>(*g);
        } else if (auto* im = dynamic_cast<TImage*>(&c)) {
            const TBitmap& pic = im->Picture;
            // AutoSize takes the picture's own size if there is a picture. Otherwise the control's
            // size applies, and a larger picture is cropped, not scaled.
            const int iw = im->AutoSize && !pic.Empty() ? pic.Width() : c.Width;
            const int ih = im->AutoSize && !pic.Empty() ? pic.Height() : c.Height;
            Fl_Image* image = nullptr;
            if (!pic.Empty()) {
                // Fl_RGB_Image does not copy the pixels, it points into the bitmap. The control's
                // Picture must keep its data unchanged for as long as this view can draw.
                v.Images.push_back(std::make_unique<Fl_RGB_Image>(pic.Pixels().data(), pic.Width(), pic.Height(), 3));
                image = v.Images.back().get();
            }
            auto box = std::make_unique<TFlPicture>(c.Left, c.Top, iw, ih, image);
            w = std::move(box);
        } else {
            return;
        }
        if (!(dynamic_cast<TImage*>(&c) || dynamic_cast<TGauge*>(&c)))
            w->copy_label(Cp1252ToUtf8(c.Caption().view()).c_str());
        if (!c.Enabled()) w->deactivate();
        // FLTK draws children in the order they were added, so later controls lie over earlier
        // ones.
        v.Window->add(w.get());
        v.ByControl[&c] = w.get();
        v.Widgets.push_back(std::move(w));
    }

    static Fl_Widget* Find(TFormView& v, TControl& c) {
        auto it = v.ByControl.find(&c);
        return it == v.ByControl.end() ? nullptr : it->second;
    }

    TFormView* ViewOf(TForm& form) {
        for (auto& v : views_)
            if (v->Form == &form) return v.get();
        return nullptr;
    }

    // In the order shown; MessageBox centres itself over the first.
    std::vector<std::unique_ptr<TFormView>> views_;
    // Hidden views, freed by the next ShowForm or the destructor.
    std::vector<std::unique_ptr<TFormView>> retired_;
    std::vector<std::unique_ptr<TButtonRef>> buttonRefs_;
    // The innermost open message box, a local of MessageBox and not owned; null when none is open.
    Fl_Window* box_ = nullptr;
    TCursor cursor_ = crDefault;
};

}  // namespace

std::unique_ptr<TBackend> CreateFltkBackend() {
    if (!OpenFltkDisplay()) return nullptr;
    return std::make_unique<TFltkBackend>();
}

}  // namespace stowix
