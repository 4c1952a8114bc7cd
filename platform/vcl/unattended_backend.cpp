// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/unattended_backend.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/vcl/controls.h"
#include "platform/rtl/cp1252.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/mnemonic.h"
#include "platform/vcl/report_descriptor.h"

namespace stowix {

namespace {

constexpr int kCells = 30;  // the strip's width in characters

// Texts are Windows-1252 bytes as stored; control characters (a line break
// in a text included) become blanks, so that a box stays one line and
// nothing reaches the terminal that could move its cursor.
std::string OneLine(std::string_view cp1252) {
    std::string s(cp1252);
    for (char& ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) ch = ' ';
    }
    return Cp1252ToUtf8(s);
}


class TUnattendedBackend : public TBackend {
public:
    explicit TUnattendedBackend(TUnattendedOptions o)
        : fd_(o.ReportFd), program_(std::move(o.Program)), tty_(!o.Quiet && DescriptorIsTerminal(o.ReportFd)) {}

    std::string_view Name() const override { return "unattended"; }
    void SetTitle(std::string_view) override {}
    void ShowForm(TForm& form) override {
        form_ = &form;
        pressPending_ = true;
        Render();
    }
    void HideForm(TForm& form) override {
        if (form_ != &form) return;
        EndLine();
        form_ = nullptr;
    }
    void SetCaption(TControl&, std::string_view) override { dirty_ = true; }
    void SetEnabled(TControl&, bool) override {}
    void SetProgress(TGauge&, int32_t) override {}
    void SetCursor(TCursor) override {}
    void SetBrushColor(TForm&, TColor) override {}
    void Rectangle(TForm& form, int x1, int, int x2, int, TColor, TColor brush) override {
        if (&form != form_) return;
        // A white rectangle is the empty strip and gives its extent; one in
        // any other colour is done up to its right edge.
        if (ColorToRGB(brush) == TRGB{255, 255, 255}) {
            left_ = x1;
            right_ = x2;
            done_ = 0;
            stripShown_ = true;
            dirty_ = true;
            return;
        }
        if (!stripShown_ || right_ <= left_) return;
        long done = (long(x2) - left_) * kCells / (right_ - left_);
        if (done > kCells) done = kCells;
        if (done < 0) done = 0;
        if (done != done_) {
            done_ = static_cast<int>(done);
            dirty_ = true;
        }
    }

    void ProcessMessages() override {
        Deliver();
        if (dirty_) Render();
    }
    void WaitMessage() override {
        if (Deliver()) return;
        // Nothing else will ever come: the run is over or never started.
        if (form_ != nullptr && !closeSent_) {
            closeSent_ = true;
            form_->CloseRequest();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    int MessageBox(std::string_view text, std::string_view caption, uint32_t flags, std::string_view cause) override {
        EndLine();
        Write(program_ + ": " + OneLine(caption) + ": " + OneLine(text) + "\n");
        if (!cause.empty()) Write(program_ + ": " + OneLine(cause) + "\n");
        dirty_ = true;
        const auto buttons = MessageBoxButtons(flags);
        return buttons[MessageBoxDefault(flags)].Id;
    }
    void Close(TForm&) override {}
    void Terminate() override {}
    void LendTerminal(bool lent) override {
        if (lent) EndLine();
        lent_ = lent;
    }

private:
    bool Deliver() {
        if (!pressPending_ || form_ == nullptr) return false;
        pressPending_ = false;
        form_->KeyPress('\r');
        return true;
    }

    void Render() {
        dirty_ = false;
        if (!tty_ || lent_ || form_ == nullptr) return;
        // The strip first, so that a narrow terminal still shows it.
        std::string line;
        if (stripShown_) {
            line.push_back('[');
            line.append(std::size_t(done_), '#').append(std::size_t(kCells - done_), '.').append("] ");
        }
        line += OneLine(form_->Caption().view());
        for (TControl* c : form_->Controls())
            if (auto* l = dynamic_cast<TLabel*>(c)) {
                const std::string t = OneLine(SplitMnemonic(l->Caption().view()).Text);
                if (!t.empty()) line += ": " + t;
            }
        if (line == last_) return;
        // A line that wrapped could not be redrawn in place: it keeps to
        // the terminal's width (UTF-8 continuation bytes take no column).
        const std::size_t columns = TerminalColumns(fd_);
        std::string fitted;
        std::size_t used = 0;
        for (char ch : line) {
            if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80 && used++ == columns) break;
            fitted.push_back(ch);
        }
        Write("\r\x1b[K" + fitted);
        last_ = line;
        open_ = true;
    }

    void EndLine() {
        if (open_) Write("\n");
        open_ = false;
        last_.clear();
    }

    void Write(const std::string& s) {
        std::size_t done = 0;
        while (done < s.size()) {
            const long n = WriteSome(fd_, s.data() + done, s.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += std::size_t(n);
        }
    }

    int fd_;
    std::string program_;
    bool tty_;
    TForm* form_ = nullptr;
    bool pressPending_ = false;
    bool closeSent_ = false;
    bool dirty_ = false;
    bool lent_ = false;
    bool stripShown_ = false;
    bool open_ = false;
    int done_ = 0;
    int left_ = 0, right_ = 0;
    std::string last_;
};

}  // namespace

std::unique_ptr<TBackend> CreateUnattendedBackend(TUnattendedOptions options) {
    return std::make_unique<TUnattendedBackend>(std::move(options));
}

}  // namespace stowix
