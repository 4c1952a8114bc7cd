// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The window through the Win32 API. A form is a top-level window of the
// form's own class name ("TForm1"), buttons and labels are BUTTON and STATIC
// children, pictures and gauges are painted by the form, as graphic controls
// are. Keys go through IsDialogMessage, so Tab, Enter on the default button
// and "&" mnemonics behave as in every Windows dialog; Escape reaches the
// form as a key (which presses a Cancel button only where a form has one).
// Canvas drawing goes straight onto the window and is not kept: the next
// WM_PAINT restores the controls and the background.
//
// Texts are Windows-1252 and shown through the wide API, so they look the
// same whatever code page the machine uses.
//
// The programs are per-monitor DPI aware (their manifest says so): the
// form's geometry is that of a 96 dpi screen, and each window scales it,
// its font and its drawing to the DPI of the monitor it is on, again when
// it moves to another (WM_DPICHANGED). At 96 dpi every pixel is where the
// geometry puts it.

#include "platform/vcl/win32_backend.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/win32/wide_text.h"
#include "platform/vcl/application.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/message_box.h"

// After our own headers: the system's defines MessageBox and friends as
// macros, and our message box constants have the system's values.
#include <windows.h>

namespace stowix {
#undef MessageBox

namespace {

constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED, which older headers lack

COLORREF ColorRefOf(TColor c) {
    if ((static_cast<uint32_t>(c) & 0xFF000000u) == static_cast<uint32_t>(clSystemColor))
        return ::GetSysColor(static_cast<int>(c & 0xFF));
    return static_cast<COLORREF>(c & 0xFFFFFF);
}

// An owned GDI object.
struct TGdiObject {
    HGDIOBJ Handle = nullptr;
    TGdiObject() = default;
    explicit TGdiObject(HGDIOBJ h) : Handle(h) {}
    ~TGdiObject() {
        if (Handle != nullptr) ::DeleteObject(Handle);
    }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    void Reset(HGDIOBJ h) {
        if (Handle != nullptr) ::DeleteObject(Handle);
        Handle = h;
    }
};

// A device context of a window for one drawing, with the objects selected
// into it put back on the way out.
class TWindowDc {
public:
    explicit TWindowDc(HWND w) : window_(w), dc_(::GetDC(w)) {}
    ~TWindowDc() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) ::SelectObject(dc_, *it);
        ::ReleaseDC(window_, dc_);
    }
    TWindowDc(const TWindowDc&) = delete;
    TWindowDc& operator=(const TWindowDc&) = delete;
    HDC Get() const { return dc_; }
    void Select(HGDIOBJ o) { saved_.push_back(::SelectObject(dc_, o)); }

private:
    HWND window_;
    HDC dc_;
    std::vector<HGDIOBJ> saved_;
};

// The picture as a 32-bit top-down DIB.
struct TDib {
    BITMAPINFO Info{};
    std::vector<uint32_t> Pixels;

    explicit TDib(const TBitmap& b) {
        Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        Info.bmiHeader.biWidth = b.Width();
        Info.bmiHeader.biHeight = -b.Height();
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        Info.bmiHeader.biCompression = BI_RGB;
        Pixels.resize(static_cast<std::size_t>(b.Width()) * static_cast<std::size_t>(b.Height()));
        const auto& rgb = b.Pixels();
        for (std::size_t i = 0; i < Pixels.size(); ++i)
            Pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | uint32_t(rgb[3 * i + 2]);
    }
};

class TWin32Backend;

struct TFormView {
    TWin32Backend* Backend = nullptr;  // the window procedure's way back
    TForm* Form = nullptr;
    HWND Window = nullptr;
    TGdiObject Background;
    TGdiObject Font;
    int Dpi = 96;
    // A length of the 96 dpi geometry on this window's monitor.
    int S(int v) const { return ::MulDiv(v, Dpi, 96); }
    RECT Scaled(int left, int top, int right, int bottom) const { return RECT{S(left), S(top), S(right), S(bottom)}; }
    std::map<TControl*, HWND> Children;
    std::map<int, TButton*> ButtonsById;
    std::map<TImage*, std::unique_ptr<TDib>> Pictures;
    int DefaultId = 0;
};

class TWin32Backend : public TBackend {
public:
    TWin32Backend() : instance_(::GetModuleHandleW(nullptr)) {
        waitCursor_ = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
        arrowCursor_ = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    }
    ~TWin32Backend() override {
        for (auto& v : views_)
            if (v->Window != nullptr) Destroy(*v);
        views_.clear();
        retired_.clear();
    }
    TWin32Backend(const TWin32Backend&) = delete;
    TWin32Backend& operator=(const TWin32Backend&) = delete;

    std::string_view Name() const override { return "win32"; }
    void SetTitle(std::string_view) override {}

    void ShowForm(TForm& form) override {
        retired_.clear();
        auto view = std::make_unique<TFormView>();
        view->Backend = this;
        view->Form = &form;
        view->Background.Reset(::CreateSolidBrush(ColorRefOf(form.Color)));
        view->Dpi = ScreenDpi();
        view->Font.Reset(CreateDialogFont(view->Dpi));
        const std::wstring className = ClassNameOf(form);
        RegisterFormClass(className);

        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU |
                            (form.BorderStyle == TBorderStyle::bsSizeable ? WS_THICKFRAME | WS_MAXIMIZEBOX : 0);
        const DWORD exStyle = form.BorderStyle == TBorderStyle::bsDialog ? WS_EX_DLGMODALFRAME : 0;
        RECT r{0, 0, view->S(std::max(form.ClientWidth, 1)), view->S(std::max(form.ClientHeight, 1))};
        ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
        const int w = r.right - r.left, h = r.bottom - r.top;
        int x = form.Left, y = form.Top;
        if (form.Position == TPosition::poScreenCenter) {
            RECT work{};
            ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
            x = work.left + (work.right - work.left - w) / 2;
            y = work.top + (work.bottom - work.top - h) / 2;
        }
        TFormView* v = view.get();
        views_.push_back(std::move(view));
        v->Window = ::CreateWindowExW(exStyle, className.c_str(), WideFromCp1252(form.Caption().view()).c_str(), style,
                                      x, y, w, h, nullptr, nullptr, instance_, v);
        if (v->Window == nullptr) {
            views_.pop_back();
            return;
        }
        // A dialog frame has no icon of its own in the caption; the class's
        // is shown on the task bar and in Alt+Tab.
        int id = kFirstControlId;
        for (TControl* c : form.Controls()) AddControl(*v, *c, id++);
        // Centred on another monitor than the primary one, the window has
        // that monitor's DPI.
        if (const int dpi = WindowDpi(v->Window); dpi != v->Dpi) Rescale(*v, dpi, nullptr);
        ::ShowWindow(v->Window, SW_SHOWNORMAL);
        ::UpdateWindow(v->Window);
        if (form.ActiveControl != nullptr) {
            auto it = v->Children.find(form.ActiveControl);
            if (it != v->Children.end()) ::SetFocus(it->second);
        }
    }

    void HideForm(TForm& form) override {
        for (auto it = views_.begin(); it != views_.end(); ++it) {
            if ((*it)->Form != &form) continue;
            Destroy(**it);
            // Kept until later: the call may come from one of its messages.
            retired_.push_back(std::move(*it));
            views_.erase(it);
            return;
        }
    }

    void SetCaption(TControl& control, std::string_view text) override {
        const std::wstring wide = WideFromCp1252(text);
        for (auto& v : views_) {
            if (&control == v->Form) {
                ::SetWindowTextW(v->Window, wide.c_str());
                return;
            }
            if (HWND w = Find(*v, control)) {
                ::SetWindowTextW(w, wide.c_str());
                return;
            }
        }
    }

    void SetEnabled(TControl& control, bool enabled) override {
        for (auto& v : views_)
            if (HWND w = Find(*v, control)) {
                // A control losing its focus hands it to the form, so that
                // keys still reach the dialog manager.
                if (!enabled && ::GetFocus() == w) ::SetFocus(v->Window);
                ::EnableWindow(w, enabled ? TRUE : FALSE);
                return;
            }
    }

    void SetProgress(TGauge& gauge, int32_t) override {
        for (auto& v : views_)
            if (v->Form == &gauge.Form() && v->Window != nullptr) {
                const RECT r = v->Scaled(gauge.Left, gauge.Top, gauge.Left + gauge.Width, gauge.Top + gauge.Height);
                ::InvalidateRect(v->Window, &r, FALSE);
            }
    }

    void SetCursor(TCursor cursor) override {
        cursor_ = cursor;
        ::SetCursor(CurrentCursor());
    }

    void SetBrushColor(TForm&, TColor) override {}

    void Rectangle(TForm& form, int x1, int y1, int x2, int y2, TColor pen, TColor brush) override {
        TFormView* v = ViewOf(form);
        if (v == nullptr || v->Window == nullptr || !::IsWindowVisible(v->Window)) return;
        TWindowDc dc(v->Window);
        // Inside the frame: a pen wider than one pixel does not cross it.
        TGdiObject penObject(::CreatePen(PS_INSIDEFRAME, std::max(v->S(1), 1), ColorRefOf(pen)));
        TGdiObject brushObject(::CreateSolidBrush(ColorRefOf(brush)));
        dc.Select(penObject.Handle);
        dc.Select(brushObject.Handle);
        // GDI's Rectangle: outline in the pen, inside in the brush, right and
        // bottom exclusive, as the canvas promises.
        ::Rectangle(dc.Get(), v->S(x1), v->S(y1), v->S(x2), v->S(y2));
        ::GdiFlush();
    }

    void ProcessMessages() override {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) Dispatch(msg);
    }

    void WaitMessage() override {
        // Woken by any input; the time-out lets a noted close signal through.
        ::MsgWaitForMultipleObjectsEx(0, nullptr, 250, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        ProcessMessages();
    }

    int MessageBox(std::string_view text, std::string_view caption, uint32_t flags, std::string_view cause) override {
        HWND owner = nullptr;
        for (auto& v : views_)
            if (v->Window != nullptr && ::IsWindowVisible(v->Window)) {
                owner = v->Window;
                break;
            }
        // Owned by the main window, which is disabled while the box shows;
        // without one the box is modal to the whole program.
        const UINT type = static_cast<UINT>(flags) | (owner == nullptr ? MB_TASKMODAL : 0u);
        ::SetCursor(arrowCursor_);
        std::wstring body = WideFromCp1252(text);
        if (!cause.empty()) body += L"\r\n\r\n" + WideFromCp1252(cause);  // the cause's own paragraph
        const int answer = ::MessageBoxW(owner, body.c_str(), WideFromCp1252(caption).c_str(), type);
        ::SetCursor(CurrentCursor());
        return answer != 0 ? answer : MessageBoxCloseAnswer(flags);
    }

    // The system's own modal dialog, made from a template in memory: a line
    // that says what to do, the text read-only in a scrolling edit control,
    // Accept (the default button) and Decline (Escape and the close box).
    bool ShowLicence(std::string_view caption, std::string_view text) override {
        const std::vector<WORD> dialog = LicenceTemplate(WideFromCp1252(caption));
        std::wstring wide = EditTextOf(text);
        ::SetCursor(arrowCursor_);
        const INT_PTR answer = ::DialogBoxIndirectParamW(
            instance_, reinterpret_cast<LPCDLGTEMPLATEW>(dialog.data()), nullptr, &TWin32Backend::LicenceProc,
            reinterpret_cast<LPARAM>(&wide));
        ::SetCursor(CurrentCursor());
        return answer == IDOK;
    }

    void Close(TForm&) override {}
    void Terminate() override {
        for (auto& v : views_)
            if (v->Window != nullptr) ::PostMessageW(v->Window, WM_NULL, 0, 0);
    }

private:
    static constexpr int kLicenceTextId = 100;

    // The clean UTF-8 text (no control character but "\n") as the edit
    // control wants it: UTF-16 with "\r\n" line ends.
    static std::wstring EditTextOf(std::string_view utf8) {
        const std::wstring wide = WideFromUtf8(utf8);
        std::wstring out;
        out.reserve(wide.size() + wide.size() / 16);
        for (wchar_t ch : wide) {
            if (ch == L'\n') out += L'\r';
            out += ch;
        }
        return out;
    }

    // A DLGTEMPLATE with its items, in dialog units: WORDs, each item on a
    // DWORD boundary (the vector's storage is at least that aligned).
    static std::vector<WORD> LicenceTemplate(const std::wstring& caption) {
        std::vector<WORD> t;
        auto dword = [&t](DWORD v) {
            t.push_back(LOWORD(v));
            t.push_back(HIWORD(v));
        };
        auto text = [&t](const wchar_t* s) {
            for (; *s != L'\0'; ++s) t.push_back(static_cast<WORD>(*s));
            t.push_back(0);
        };
        auto item = [&](DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id, WORD cls,
                        const wchar_t* title) {
            if (t.size() % 2 != 0) t.push_back(0);
            dword(style | WS_CHILD | WS_VISIBLE);
            dword(exStyle);
            for (short v : {x, y, cx, cy}) t.push_back(static_cast<WORD>(v));
            t.push_back(id);
            t.push_back(0xFFFF);
            t.push_back(cls);
            text(title);
            t.push_back(0);  // no creation data
        };
        dword(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
        dword(0);
        t.push_back(4);  // items
        t.push_back(0), t.push_back(0), t.push_back(300), t.push_back(222);  // x, y, cx, cy
        t.push_back(0);  // no menu
        t.push_back(0);  // the dialog class
        text(caption.c_str());
        t.push_back(8);
        text(L"MS Shell Dlg");
        item(SS_LEFT | SS_NOPREFIX, 0, 7, 7, 286, 10, 0xFFFF, 0x0082,
             L"Read the licence below: Accept goes on with the setup, Decline ends it.");
        item(ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 7, 20, 286, 174,
             kLicenceTextId, 0x0081, L"");
        item(BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 189, 201, 50, 14, IDOK, 0x0080, L"&Accept");
        item(BS_PUSHBUTTON | WS_TABSTOP, 0, 243, 201, 50, 14, IDCANCEL, 0x0080, L"&Decline");
        return t;
    }

    static INT_PTR CALLBACK LicenceProc(HWND w, UINT message, WPARAM wp, LPARAM lp) {
        switch (message) {
        case WM_INITDIALOG: {
            HWND edit = ::GetDlgItem(w, kLicenceTextId);
            ::SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);  // as long as the text is
            ::SetWindowTextW(edit, reinterpret_cast<const std::wstring*>(lp)->c_str());
            // The keys scroll the text; Enter still presses Accept, as the
            // control does not take it.
            ::SetFocus(edit);
            ::SendMessageW(edit, EM_SETSEL, 0, 0);
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
                ::EndDialog(w, LOWORD(wp));
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
        }
    }

    static std::wstring ClassNameOf(TForm& form) {
        return WideFromCp1252("T" + (form.Name.empty() ? std::string("Form") : form.Name.str()));
    }

    void RegisterFormClass(const std::wstring& name) {
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof existing;
        if (::GetClassInfoExW(instance_, name.c_str(), &existing)) return;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &TWin32Backend::WindowProc;
        wc.hInstance = instance_;
        wc.hIcon = ::LoadIconW(instance_, L"MAINICON");
        if (wc.hIcon == nullptr) wc.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        wc.hIconSm = static_cast<HICON>(::LoadImageW(instance_, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                      ::GetSystemMetrics(SM_CYSMICON), 0));
        wc.hCursor = nullptr;  // WM_SETCURSOR chooses
        wc.hbrBackground = nullptr;
        wc.lpszClassName = name.c_str();
        ::RegisterClassExW(&wc);
    }

    // "MS Sans Serif" 8 points (11 pixels at 96 dpi) where the system has it,
    // else the system's dialog font, at the given DPI.
    static HGDIOBJ CreateDialogFont(int dpi) {
        LOGFONTW want{};
        want.lfCharSet = DEFAULT_CHARSET;
        ::lstrcpyW(want.lfFaceName, L"MS Sans Serif");
        HDC screen = ::GetDC(nullptr);
        bool found = false;
        ::EnumFontFamiliesExW(
            screen, &want,
            [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
                *reinterpret_cast<bool*>(p) = true;
                return 0;
            },
            reinterpret_cast<LPARAM>(&found), 0);
        ::ReleaseDC(nullptr, screen);
        if (found) {
            want.lfHeight = -::MulDiv(11, dpi, 96);
            want.lfWeight = FW_NORMAL;
            want.lfCharSet = ANSI_CHARSET;
            return ::CreateFontIndirectW(&want);
        }
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
            // The metrics are the primary monitor's.
            metrics.lfMessageFont.lfHeight = ::MulDiv(metrics.lfMessageFont.lfHeight, dpi, ScreenDpi());
            return ::CreateFontIndirectW(&metrics.lfMessageFont);
        }
        return nullptr;
    }

    void AddControl(TFormView& v, TControl& c, int id) {
        HWND w = nullptr;
        const std::wstring text = WideFromCp1252(c.Caption().view());
        const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
        if (auto* b = dynamic_cast<TButton*>(&c)) {
            const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (b->Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            w = ::CreateWindowExW(0, L"BUTTON", text.c_str(), style, v.S(c.Left), v.S(c.Top), v.S(c.Width),
                                  v.S(c.Height), v.Window, menu, instance_, nullptr);
            v.ButtonsById[id] = b;
            if (b->Default) v.DefaultId = id;
        } else if (auto* l = dynamic_cast<TLabel*>(&c)) {
            DWORD style = WS_CHILD | WS_VISIBLE | (l->WordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
            if (!l->ShowAccelChar) style |= SS_NOPREFIX;
            w = ::CreateWindowExW(l->Transparent ? WS_EX_TRANSPARENT : 0, L"STATIC", text.c_str(), style, v.S(c.Left),
                                  v.S(c.Top), v.S(c.Width), v.S(c.Height), v.Window, menu, instance_, nullptr);
        } else if (auto* im = dynamic_cast<TImage*>(&c)) {
            if (!im->Picture.Empty()) v.Pictures[im] = std::make_unique<TDib>(im->Picture);
            return;  // painted by the form
        } else {
            return;  // gauges too
        }
        if (w == nullptr) return;
        if (v.Font.Handle != nullptr) ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(v.Font.Handle), FALSE);
        if (!c.Enabled()) ::EnableWindow(w, FALSE);
        v.Children[&c] = w;
    }

    // The primary monitor's DPI (the system's, for a program that is not
    // per-monitor aware).
    static int ScreenDpi() {
        HDC screen = ::GetDC(nullptr);
        const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen != nullptr) ::ReleaseDC(nullptr, screen);
        return dpi > 0 ? dpi : 96;
    }

    // The DPI of the window's monitor: GetDpiForWindow from Windows 10 1607
    // on, looked up at run time so that the program starts on Windows 7.
    static int WindowDpi(HWND w) {
        using TGetDpiForWindow = UINT(WINAPI*)(HWND);
        static const auto get = reinterpret_cast<TGetDpiForWindow>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
        const int dpi = get != nullptr ? static_cast<int>(get(w)) : 0;
        return dpi > 0 ? dpi : ScreenDpi();
    }

    // The window at another DPI: its font, its children and its size (the
    // rectangle Windows suggests, or the client area scaled in place).
    void Rescale(TFormView& v, int dpi, const RECT* suggested) {
        v.Dpi = dpi;
        v.Font.Reset(CreateDialogFont(dpi));
        for (auto& [control, child] : v.Children) {
            ::MoveWindow(child, v.S(control->Left), v.S(control->Top), v.S(control->Width), v.S(control->Height), FALSE);
            if (v.Font.Handle != nullptr)
                ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(v.Font.Handle), FALSE);
        }
        if (suggested != nullptr) {
            ::SetWindowPos(v.Window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                           suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (v.Form != nullptr) {
            RECT window{}, client{};
            ::GetWindowRect(v.Window, &window);
            ::GetClientRect(v.Window, &client);
            const int frameW = (window.right - window.left) - client.right;
            const int frameH = (window.bottom - window.top) - client.bottom;
            const int w = v.S(std::max(v.Form->ClientWidth, 1)) + frameW, h = v.S(std::max(v.Form->ClientHeight, 1)) + frameH;
            ::SetWindowPos(v.Window, nullptr, window.left - (w - (window.right - window.left)) / 2,
                           window.top - (h - (window.bottom - window.top)) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ::InvalidateRect(v.Window, nullptr, TRUE);
    }

    void Destroy(TFormView& v) {
        HWND w = v.Window;
        v.Window = nullptr;
        v.Form = nullptr;
        v.Children.clear();
        v.ButtonsById.clear();
        if (w != nullptr) {
            ::SetWindowLongPtrW(w, GWLP_USERDATA, 0);
            ::DestroyWindow(w);
        }
    }

    void Dispatch(MSG& msg) {
        for (auto& v : views_) {
            if (v->Window == nullptr) continue;
            if (msg.hwnd == v->Window || ::IsChild(v->Window, msg.hwnd)) {
                if (::IsDialogMessageW(v->Window, &msg)) return;
                break;
            }
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }

    static HWND Find(TFormView& v, TControl& c) {
        auto it = v.Children.find(&c);
        return it == v.Children.end() ? nullptr : it->second;
    }

    TFormView* ViewOf(TForm& form) {
        for (auto& v : views_)
            if (v->Form == &form) return v.get();
        return nullptr;
    }

    HCURSOR CurrentCursor() const { return cursor_ == crHourGlass ? waitCursor_ : arrowCursor_; }

    void Paint(TFormView& v) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(v.Window, &ps);
        ::FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(v.Background.Handle));
        if (v.Form != nullptr) {
            for (TControl* c : v.Form->Controls()) {
                if (auto* im = dynamic_cast<TImage*>(c)) {
                    auto it = v.Pictures.find(im);
                    if (it == v.Pictures.end()) continue;
                    const TDib& d = *it->second;
                    const int width = d.Info.bmiHeader.biWidth, height = -d.Info.bmiHeader.biHeight;
                    if (v.Dpi == 96) {
                        ::SetDIBitsToDevice(dc, c->Left, c->Top, static_cast<DWORD>(width), static_cast<DWORD>(height),
                                            0, 0, 0, static_cast<UINT>(height), d.Pixels.data(), &d.Info,
                                            DIB_RGB_COLORS);
                    } else {
                        ::SetStretchBltMode(dc, COLORONCOLOR);
                        ::StretchDIBits(dc, v.S(c->Left), v.S(c->Top), v.S(width), v.S(height), 0, 0, width, height,
                                        d.Pixels.data(), &d.Info, DIB_RGB_COLORS, SRCCOPY);
                    }
                } else if (auto* g = dynamic_cast<TGauge*>(c)) {
                    PaintGauge(dc, v, *g);
                }
            }
        }
        ::EndPaint(v.Window, &ps);
    }

    // A horizontal gauge: single black border, the background, the done
    // part in the fore colour.
    static void PaintGauge(HDC dc, const TFormView& v, const TGauge& g) {
        RECT all = v.Scaled(g.Left, g.Top, g.Left + g.Width, g.Top + g.Height);
        TGdiObject back(::CreateSolidBrush(ColorRefOf(g.BackColor)));
        ::FillRect(dc, &all, static_cast<HBRUSH>(back.Handle));
        const int32_t span = g.MaxValue - g.MinValue;
        if (span > 0 && g.Width > 2) {
            const long done = long(g.Progress() - g.MinValue) * (g.Width - 2) / span;
            RECT bar = v.Scaled(g.Left + 1, g.Top + 1, g.Left + 1 + int(done), g.Top + g.Height - 1);
            TGdiObject fore(::CreateSolidBrush(ColorRefOf(g.ForeColor)));
            ::FillRect(dc, &bar, static_cast<HBRUSH>(fore.Handle));
        }
        // The border one 96 dpi pixel wide.
        for (int i = 0; i < std::max(v.S(1), 1); ++i) {
            ::FrameRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
            ::InflateRect(&all, -1, -1);
        }
    }

    static LRESULT CALLBACK WindowProc(HWND w, UINT message, WPARAM wp, LPARAM lp) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
            ::SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            static_cast<TFormView*>(create->lpCreateParams)->Window = w;
        }
        auto* v = reinterpret_cast<TFormView*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
        if (v == nullptr || v->Backend == nullptr) return ::DefWindowProcW(w, message, wp, lp);
        return v->Backend->Handle(*v, w, message, wp, lp);
    }

    LRESULT Handle(TFormView& v, HWND w, UINT message, WPARAM wp, LPARAM lp) {
        switch (message) {
        case WM_ERASEBKGND: return 1;  // WM_PAINT fills
        case WM_PAINT: Paint(v); return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            ::SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            ::SetTextColor(reinterpret_cast<HDC>(wp), RGB(0, 0, 0));
            return reinterpret_cast<LRESULT>(v.Background.Handle);
        case WM_SETCURSOR:
            if (LOWORD(lp) == HTCLIENT || cursor_ == crHourGlass) {
                ::SetCursor(CurrentCursor());
                return TRUE;
            }
            break;
        case DM_GETDEFID:
            if (v.DefaultId != 0) return MAKELRESULT(v.DefaultId, DC_HASDEFID);
            return 0;
        case WM_COMMAND: {
            const int id = LOWORD(wp);
            if (v.Form == nullptr) return 0;
            if (id == IDCANCEL) {
                v.Form->KeyPress('\x1b');  // Escape, from the dialog manager
                return 0;
            }
            auto it = v.ButtonsById.find(id);
            if (it != v.ButtonsById.end() && HIWORD(wp) == BN_CLICKED) v.Form->PressButton(*it->second);
            return 0;
        }
        case WM_CLOSE:
            if (v.Form != nullptr) v.Form->CloseRequest();
            return 0;
        case kDpiChanged:
            Rescale(v, HIWORD(wp), reinterpret_cast<const RECT*>(lp));
            return 0;
        default: break;
        }
        return ::DefWindowProcW(w, message, wp, lp);
    }

    HINSTANCE instance_;
    HCURSOR waitCursor_ = nullptr;
    HCURSOR arrowCursor_ = nullptr;
    TCursor cursor_ = crDefault;
    std::vector<std::unique_ptr<TFormView>> views_;
    std::vector<std::unique_ptr<TFormView>> retired_;
};

}  // namespace

std::unique_ptr<TBackend> CreateWin32Backend() { return std::make_unique<TWin32Backend>(); }

}  // namespace stowix
