// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/controls.h"
#include "platform/rtl/cp1252.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/licence_text.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/mnemonic.h"

namespace stowix {

namespace {

// The terminal's settings are process-wide state, and a signal that ends the
// program must put them back: the one saved copy lives here, written only
// while raw mode is switched on or off, read by the handlers.
struct TSavedTerminal {
    volatile sig_atomic_t Active = 0;
    int Fd = -1;
    termios Settings{};
};
TSavedTerminal gSaved;

void RestoreSaved() {
    if (gSaved.Active) {
        tcsetattr(gSaved.Fd, TCSANOW, &gSaved.Settings);
        gSaved.Active = 0;
    }
}

extern "C" void RestoreAndRaise(int sig) {
    RestoreSaved();
    signal(sig, SIG_DFL);
    raise(sig);
}

constexpr int kRestoreSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Keys without line editing or echo while the backend lives. The signal
// handlers that put the terminal back are taken away again at the end, unless
// the program has installed its own meanwhile.
class TRawMode {
public:
    explicit TRawMode(int fd) {
        if (gSaved.Active || !isatty(fd) || tcgetattr(fd, &gSaved.Settings) != 0) return;
        raw_ = gSaved.Settings;
        raw_.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG);  // Ctrl-C arrives as a key
        raw_.c_cc[VMIN] = 1;
        raw_.c_cc[VTIME] = 0;
        gSaved.Fd = fd;
        gSaved.Active = 1;
        struct sigaction sa {};
        sa.sa_handler = RestoreAndRaise;
        sigemptyset(&sa.sa_mask);
        for (std::size_t i = 0; i < std::size(kRestoreSignals); ++i)
            sigaction(kRestoreSignals[i], &sa, &previous_[i]);
        static const bool atExit = std::atexit(RestoreSaved) == 0;  // exit() without unwinding
        (void)atExit;
        if (tcsetattr(fd, TCSANOW, &raw_) != 0) RestoreSaved();
        on_ = true;
    }
    ~TRawMode() {
        if (!on_) return;
        RestoreSaved();
        for (std::size_t i = 0; i < std::size(kRestoreSignals); ++i) {
            struct sigaction now {};
            sigaction(kRestoreSignals[i], nullptr, &now);
            if (now.sa_handler == RestoreAndRaise) sigaction(kRestoreSignals[i], &previous_[i], nullptr);
        }
    }
    TRawMode(const TRawMode&) = delete;
    TRawMode& operator=(const TRawMode&) = delete;

    // The terminal's own mode while another program uses it, raw keys again
    // after. Output still drained: TCSADRAIN keeps what was written in order.
    void Suspend() {
        if (on_) RestoreSaved();
    }
    void Resume() {
        if (!on_ || gSaved.Active) return;
        gSaved.Active = 1;
        if (tcsetattr(gSaved.Fd, TCSADRAIN, &raw_) != 0) gSaved.Active = 0;
    }

private:
    bool on_ = false;
    termios raw_{};
    struct sigaction previous_[std::size(kRestoreSignals)] {};
};

constexpr int kCells = 40;      // the strip's width in characters
constexpr std::size_t kTextWidth = 60;

// Control characters (and the bytes the code page leaves unassigned) never
// reach the terminal, where they could move the cursor or worse.
std::string Printable(std::string_view cp1252) {
    std::string s(cp1252);
    for (char& ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) ch = '?';
    }
    return Cp1252ToUtf8(s);
}

std::vector<std::string> Wrap(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find(' ', i);
        if (j == std::string_view::npos) j = text.size();
        const std::string_view word = text.substr(i, j - i);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        i = j + 1;
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// The line cut to `columns` characters on the screen: UTF-8 continuation
// bytes and the underline switches take no column. A line that wrapped would
// spoil the redraw in place, which counts lines.
std::string FitLine(const std::string& line, std::size_t columns) {
    std::string out;
    std::size_t used = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        if (b == 0x1b) {  // our own ESC [ ... m
            const std::size_t end = line.find('m', i);
            if (end == std::string::npos) break;
            out.append(line, i, end - i + 1);
            i = end;
            continue;
        }
        if ((b & 0xC0) != 0x80) {
            if (used == columns) break;
            ++used;
        }
        out.push_back(line[i]);
    }
    if (out.find('\x1b') != std::string::npos) out += "\x1b[24m";  // never leave underlining on
    return out;
}

std::size_t TerminalColumns(int fd) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1) return ws.ws_col - 1u;
    return 79;
}

// The lines of text a page of the licence takes: the terminal's rows less
// the prompt's.
std::size_t TerminalPageLines(int fd) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 4) return ws.ws_row - 2u;
    return 22;
}

class TTerminalBackend : public TBackend {
public:
    explicit TTerminalBackend(TTerminalOptions o)
        : in_(o.InputFd), out_(o.OutputFd), ttyOut_(isatty(o.OutputFd) != 0), raw_(o.InputFd) {}

    ~TTerminalBackend() override = default;

    std::string_view Name() const override { return "terminal"; }
    void SetTitle(std::string_view) override {}

    void ShowForm(TForm& form) override {
        form_ = &form;
        ResetStrip();
        shownLines_ = 0;
        last_.clear();
        Render();
    }
    void HideForm(TForm& form) override {
        if (form_ == &form) {
            Render();
            form_ = nullptr;
        }
    }
    void SetCaption(TControl&, std::string_view) override { dirty_ = true; }
    void SetEnabled(TControl&, bool) override { dirty_ = true; }
    void SetProgress(TGauge&, int32_t) override { dirty_ = true; }
    void SetCursor(TCursor cursor) override {
        busy_ = cursor == crHourGlass;
        dirty_ = true;
    }
    void SetBrushColor(TForm&, TColor) override {}

    void Rectangle(TForm& form, int x1, int y1, int x2, int y2, TColor, TColor brush) override {
        (void)y1;
        (void)y2;
        if (&form != form_ || form.ClientWidth <= 0) return;
        const char mark = ColorToRGB(brush) == TRGB{255, 255, 255} ? '.' : '#';
        for (int i = 0; i < kCells; ++i) {
            const long centre = (2L * i + 1) * form.ClientWidth / (2L * kCells);
            if (centre >= x1 && centre < x2) strip_[std::size_t(i)] = mark;
        }
        dirty_ = true;
    }

    void ProcessMessages() override {
        if (lent_) return;
        Poll(0);
        Dispatch();
        if (dirty_) Render();
    }

    void WaitMessage() override {
        if (lent_) {
            usleep(100000);
            return;
        }
        if (dirty_) Render();
        // Bounded, so that whatever the program notes outside the input (a
        // signal just before the wait) is looked at within half a second.
        if (pending_.empty() && !eof_) Poll(500);
        if (pending_.empty() && eof_) {
            // No more input will come: the user has gone, which is the close box.
            if (!closeSent_ && form_ != nullptr) {
                closeSent_ = true;
                form_->CloseRequest();
            } else {
                usleep(100000);
            }
        }
        Dispatch();
        if (dirty_) Render();
    }

    int MessageBox(std::string_view text, std::string_view caption, uint32_t flags, std::string_view cause) override {
        const auto buttons = MessageBoxButtons(flags);
        std::string box = "\n*** " + Printable(caption) + " ***\n";
        switch (MessageBoxIcon(flags)) {
            case TMsgIcon::Stop: box += "(X) "; break;
            case TMsgIcon::Question: box += "(?) "; break;
            case TMsgIcon::Exclamation: box += "(!) "; break;
            case TMsgIcon::Information: box += "(i) "; break;
            case TMsgIcon::None: break;
        }
        for (const auto& l : Wrap(text, kTextWidth)) box += Printable(l) + "\n";
        if (!cause.empty()) {
            // The cause goes to standard error, between the text and the
            // buttons, so that a log of the run keeps it.
            Write(box);
            box.clear();
            WriteCause(cause);
        }
        const std::size_t def = MessageBoxDefault(flags);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            box += (i ? "  " : "") + ButtonText(buttons[i].Caption, true, i == def);
        box += "\n";
        Write(box);
        int answer = 0;
        while (answer == 0) {
            if (pending_.empty() && !eof_) Poll(-1);
            if (pending_.empty()) {
                if (eof_) answer = MessageBoxCloseAnswer(flags);
                continue;
            }
            const TKey k = NextKey();
            if (k.What == TKey::Kind::Enter) answer = buttons[def].Id;
            if (k.What == TKey::Kind::Close || k.What == TKey::Kind::Escape) answer = MessageBoxCloseAnswer(flags);
            if (k.What == TKey::Kind::Char)
                for (const auto& b : buttons)
                    if (IsMnemonic(b.Caption, k.Ch)) answer = b.Id;
        }
        // The box stays in the scroll-back; the dialog is drawn again below it.
        shownLines_ = 0;
        last_.clear();
        dirty_ = true;
        return answer;
    }

    // The licence a page at a time on a terminal (all of it into a pipe or
    // file), each page followed by the prompt; A accepts, D declines, Enter
    // or Space shows the next page. Escape, Ctrl-C, Ctrl-D and the end of
    // input decline; Enter alone never accepts.
    bool ShowLicence(std::string_view caption, std::string_view text) override {
        const std::size_t columns = ttyOut_ ? TerminalColumns(out_) : 79;
        const std::vector<std::string> lines =
            WrapLicenceText(text, int(columns), [](std::string_view s) { return LicenceColumns(s); });
        const std::size_t page = ttyOut_ ? TerminalPageLines(out_) : lines.size() + 1;
        Write("\n*** " + Printable(caption) + " ***\n");
        std::size_t shown = 0;
        bool prompted = false;
        auto more = [&] {
            std::string out = prompted && ttyOut_ ? "\r\x1b[K" : (prompted ? "\n" : "");
            for (std::size_t n = 0; n < page && shown < lines.size(); ++n) out += lines[shown++] + "\n";
            const bool end = shown >= lines.size();
            out += ButtonText("&Accept", true, false) + "  " + ButtonText("&Decline", true, false);
            out += end ? "  the licence's end; accept it?" : "  Enter: more (" + std::to_string(shown) + " of " +
                                                                std::to_string(lines.size()) + " lines)";
            if (!ttyOut_) out += "\n";
            Write(out);
            prompted = true;
        };
        more();
        int answer = -1;
        while (answer < 0) {
            if (pending_.empty() && !eof_) Poll(-1);
            if (pending_.empty()) {
                if (eof_) {
                    answer = 0;
                    licenceInputEnded_ = true;
                }
                continue;
            }
            const TKey k = NextKey();
            if (k.What == TKey::Kind::Close || k.What == TKey::Kind::Escape) answer = 0;
            if (k.What == TKey::Kind::Char && IsMnemonic("&Accept", k.Ch)) answer = 1;
            if (k.What == TKey::Kind::Char && IsMnemonic("&Decline", k.Ch)) answer = 0;
            if ((k.What == TKey::Kind::Enter || (k.What == TKey::Kind::Char && k.Ch == ' ')) && shown < lines.size())
                more();
        }
        Write(std::string(ttyOut_ ? "\n" : "") + (answer == 1 ? "Accepted.\n" : "Declined.\n"));
        shownLines_ = 0;
        last_.clear();
        dirty_ = true;
        return answer == 1;
    }

    void Close(TForm&) override {}
    void Terminate() override {}

    void LendTerminal(bool lent) override {
        if (lent == lent_) return;
        if (lent) {
            if (dirty_) Render();
            raw_.Suspend();
        } else {
            raw_.Resume();
            // The program wrote below the dialog: draw it afresh.
            shownLines_ = 0;
            last_.clear();
            dirty_ = true;
        }
        lent_ = lent;
    }
    bool InputEnded() const override { return closeSent_ || licenceInputEnded_; }

private:
    struct TKey {
        enum class Kind { None, Enter, Escape, Close, Char };
        Kind What = Kind::None;
        char Ch = 0;
    };

    // One line on standard error, whatever descriptor the dialog draws on.
    static void WriteCause(std::string_view cause) {
        const std::string line = Printable(cause) + "\n";
        std::size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = write(STDERR_FILENO, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += std::size_t(n);
        }
    }

    void Write(const std::string& s) {
        std::size_t done = 0;
        while (done < s.size()) {
            const ssize_t n = write(out_, s.data() + done, s.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // nowhere to show it; the program goes on
            done += std::size_t(n);
        }
    }

    void Poll(int timeoutMs) {
        if (eof_) return;
        pollfd p{in_, POLLIN, 0};
        const int r = poll(&p, 1, timeoutMs);
        if (r < 0) {
            if (errno != EINTR) eof_ = true;
            return;
        }
        if (r == 0) return;
        char buf[256];
        const ssize_t n = read(in_, buf, sizeof buf);
        if (n > 0) pending_.append(buf, std::size_t(n));
        else if (n == 0 || errno != EINTR) eof_ = true;
    }

    // One key from the pending bytes; escape sequences of cursor and
    // function keys are taken whole and ignored.
    TKey NextKey() {
        const char c = pending_[0];
        pending_.erase(0, 1);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && !pending_.empty() && pending_[0] == '\n') pending_.erase(0, 1);
            return {TKey::Kind::Enter, c};
        }
        if (c == 0x03 || c == 0x04) return {TKey::Kind::Close, c};
        if (c == 0x1b) {
            if (!pending_.empty() && (pending_[0] == '[' || pending_[0] == 'O')) {
                std::size_t i = 1;
                while (i < pending_.size() && !(pending_[i] >= 0x40 && pending_[i] <= 0x7E)) ++i;
                pending_.erase(0, i < pending_.size() ? i + 1 : i);
                return {};
            }
            return {TKey::Kind::Escape, c};
        }
        return {TKey::Kind::Char, c};
    }

    void Dispatch() {
        // Each key is taken before its handler runs: the handler may process
        // messages again and take the keys behind it. Keys typed (or piped)
        // before a window is shown wait for it instead of being lost.
        while (!pending_.empty() && form_ != nullptr) {
            const TKey k = NextKey();
            switch (k.What) {
                case TKey::Kind::Enter: form_->KeyPress('\r'); break;
                case TKey::Kind::Escape: form_->KeyPress('\x1b'); break;
                case TKey::Kind::Close: form_->CloseRequest(); break;
                case TKey::Kind::Char: form_->KeyPress(k.Ch); break;
                case TKey::Kind::None: break;
            }
        }
    }

    void ResetStrip() {
        strip_.assign(kCells, ' ');
        if (form_ == nullptr || form_->ClientWidth <= 0) return;
        for (TControl* c : form_->Controls())
            if (dynamic_cast<TGauge*>(c) != nullptr)
                for (int i = 0; i < kCells; ++i) {
                    const long centre = (2L * i + 1) * form_->ClientWidth / (2L * kCells);
                    if (centre >= c->Left && centre < c->Left + c->Width) strip_[std::size_t(i)] = '.';
                }
    }

    std::string ButtonText(std::string_view caption, bool enabled, bool isDefault) const {
        const TMnemonicText m = SplitMnemonic(caption);
        std::string inner;
        if (m.Index != std::string::npos && enabled) {
            inner = Printable(m.Text.substr(0, m.Index));
            inner += ttyOut_ ? "\x1b[4m" : "_";
            inner += Printable(m.Text.substr(m.Index, 1));
            if (ttyOut_) inner += "\x1b[24m";
            inner += Printable(m.Text.substr(m.Index + 1));
        } else {
            inner = Printable(m.Text);
        }
        if (!enabled) return "(" + inner + ")";
        return isDefault ? "<" + inner + ">" : "[" + inner + "]";
    }

    void Render() {
        dirty_ = false;
        if (form_ == nullptr) return;
        std::vector<std::string> lines;
        lines.push_back("== " + Printable(form_->Caption().view()) + (busy_ ? " (busy)" : "") + " ==");
        for (TControl* c : form_->Controls()) {
            if (auto* l = dynamic_cast<TLabel*>(c)) {
                const std::string t = l->ShowAccelChar ? SplitMnemonic(l->Caption().view()).Text : l->Caption().str();
                if (l->WordWrap) {
                    for (const auto& w : Wrap(t, kTextWidth)) lines.push_back("  " + Printable(w));
                } else {
                    lines.push_back("  " + Printable(t));
                }
            }
        }
        const auto first = strip_.find_first_not_of(' ');
        if (first != std::string::npos) {
            const auto last = strip_.find_last_not_of(' ');
            lines.push_back("  |" + strip_.substr(first, last - first + 1) + "|");
        }
        std::string buttons;
        for (TControl* c : form_->Controls())
            if (auto* b = dynamic_cast<TButton*>(c)) {
                if (!buttons.empty()) buttons += "  ";
                buttons += ButtonText(b->Caption().view(), b->Enabled(), b->Default);
            }
        if (!buttons.empty()) lines.push_back("  " + buttons);

        std::string text;
        const std::size_t columns = ttyOut_ ? TerminalColumns(out_) : std::string::npos;
        for (const auto& l : lines) text += (ttyOut_ ? FitLine(l, columns) : l) + "\n";
        if (text == last_) return;
        std::string out;
        if (ttyOut_ && shownLines_ > 0) out = "\x1b[" + std::to_string(shownLines_) + "F\x1b[J";
        else if (!last_.empty()) out = "\n";
        out += text;
        Write(out);
        last_ = text;
        shownLines_ = lines.size();
    }

    int in_, out_;
    bool ttyOut_;
    TRawMode raw_;
    TForm* form_ = nullptr;
    std::string pending_;
    bool eof_ = false;
    bool closeSent_ = false;
    bool licenceInputEnded_ = false;
    bool lent_ = false;
    bool busy_ = false;
    bool dirty_ = false;
    std::string strip_ = std::string(kCells, ' ');
    std::string last_;
    std::size_t shownLines_ = 0;
};

}  // namespace

std::unique_ptr<TBackend> CreateTerminalBackend(TTerminalOptions options) {
    return std::make_unique<TTerminalBackend>(options);
}

}  // namespace stowix
