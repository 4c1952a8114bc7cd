// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// A dialog with the geometry the setup stub's window must have
// (tests/support/dialog_geometry.h), for driving the backends from
// outside (a pipe, an X server). Events go to stderr, one a line.
//
//   vcl_dialog [--message TEXT] [--box TEXT] [--steps N] [--step-ms MS] [--hold-ms MS] [--after-ms MS]
//              [--licence FILE]
//
// --message replaces the label's text (Windows-1252 bytes, as given).
// --licence shows the file's text (UTF-8) with Accept and Decline before the
// dialog; declined, the program ends with status 3.
//
// OK runs a short "run": hourglass, new message, buttons disabled, the strip
// drawn in N steps with message processing between them, then (--box) a
// message box with the exclamation icon, then (--after-ms) messages are
// processed a while longer (a close request cuts it short), then the end. Cancel ends at once.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/create_backend.h"
#include "tests/support/dialog_geometry.h"

using namespace stowix;

namespace {

struct TOptions {
    std::string Message = "PreSetup will prepare the temporary files needed for installation.";
    std::string Box;
    int Steps = 10;
    int StepMs = 0;
    int HoldMs = 0;
    int AfterMs = 0;
    std::string Licence;
};

void Event(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::fflush(stderr);
}

TBitmap Picture() {
    std::vector<uint8_t> rgb(63 * 57 * 3);
    for (int y = 0; y < 57; ++y)
        for (int x = 0; x < 63; ++x) {
            uint8_t* p = &rgb[std::size_t(y * 63 + x) * 3];
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 4);
            p[2] = 160;
        }
    return TBitmap(63, 57, std::move(rgb));
}

class TDialog : public TForm {
public:
    TDialog(TApplication& app, const TOptions& o)
        : TForm(app, "Form1"), Button1(*this, "Button1"), Label1(*this, "Label1"), Button2(*this, "Button2"),
          Image1(*this, "Image1"), Gauge1(*this, "Gauge1"), options_(o) {
        SetCaption("PreSetup");
        ClientWidth = testsupport::kDialogClientWidth;
        ClientHeight = testsupport::kDialogClientHeight;
        Position = TPosition::poScreenCenter;
        Color = clWhite;
        for (TControl* c : Controls())
            for (const testsupport::DialogBox& b : testsupport::kDialogControls)
                if (c->Name.view() == b.Name) c->Left = b.Left, c->Top = b.Top, c->Width = b.Width, c->Height = b.Height;
        Image1.AutoSize = true;
        Image1.Picture = Picture();
        Label1.WordWrap = true;
        Label1.Transparent = true;
        Gauge1.ShowText = false;
        Gauge1.ForeColor = clActiveCaption;
        Button1.SetCaption("O&k");
        Button1.Default = true;
        Button2.SetCaption("Abbr");
        ActiveControl = &Button1;
        Button1.OnClick = [this](TComponent&) { Button1Click(); };
        Button2.OnClick = [this](TComponent&) {
            Event("click Button2");
            Application().Terminate();
        };
        OnCreate = [this](TComponent&) {
            Event("create");
            SetCaption("PreSetup \x80 caf\xE9");  // Windows-1252: euro sign, e acute
            Label1.SetCaption(options_.Message);
            Button2.SetCaption("Can&cel");
        };
        OnDestroy = [](TComponent&) { Event("destroy"); };
    }

    TButton Button1;
    TLabel Label1;
    TButton Button2;
    TImage Image1;
    TGauge Gauge1;

private:
    void Button1Click() {
        // A second press can arrive while OK is still enabled (the first
        // message processing below); it must not start a second run.
        if (running_) return;
        running_ = true;
        Event("click Button1");
        TApplication& app = Application();
        app.Screen().SetCursor(crHourGlass);
        Label1.SetCaption("One moment please...");
        app.ProcessMessages();
        Button1.SetEnabled(false);
        Button2.SetEnabled(false);
        Canvas.Rectangle(23, 45, 304, 60);
        Canvas.Brush.SetColor(clActiveCaption);
        for (int i = 1; i <= options_.Steps; ++i) {
            Canvas.Rectangle(24, 45, 23 + int(std::lround(i * 280.0 / options_.Steps)), 60);
            app.ProcessMessages();
            if (options_.StepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options_.StepMs));
        }
        Event("drawn");
        Linger(options_.HoldMs);
        app.Screen().SetCursor(crDefault);
        if (!options_.Box.empty())
            Event("box " + std::to_string(app.MessageBox(options_.Box, "Setup", MB_ICONEXCLAMATION)));
        Linger(options_.AfterMs);
        app.Terminate();
    }

    void Linger(int ms) {
        for (int waited = 0; waited < ms && !Application().Terminated(); waited += 10) {
            Application().ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const TOptions& options_;
    bool running_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        if (k == "--box") o.Box = argv[i + 1];
        else if (k == "--message") o.Message = argv[i + 1];
        else if (k == "--steps") o.Steps = std::atoi(argv[i + 1]);
        else if (k == "--step-ms") o.StepMs = std::atoi(argv[i + 1]);
        else if (k == "--hold-ms") o.HoldMs = std::atoi(argv[i + 1]);
        else if (k == "--after-ms") o.AfterMs = std::atoi(argv[i + 1]);
        else if (k == "--licence") o.Licence = argv[i + 1];
    }
    TApplication app(CreateBackend());
    Event(std::string("backend ") + std::string(app.Backend().Name()));
    app.SetTitle("PreSetup");
    std::vector<uint8_t> icon(32 * 32 * 3, 0x80);
    app.Icon = TBitmap(32, 32, std::move(icon));
    if (!o.Licence.empty()) {
        std::ifstream in(o.Licence, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool accepted = app.ShowLicence("PreSetup - Licence", text);
        Event(accepted ? "licence accepted" : "licence declined");
        if (!accepted) return 3;
    }
    app.CreateForm<TDialog>(o);
    app.Run();
    return 0;
}
