// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "stub/form1.h"

#include "platform/rtl/cp1252.h"
#include "platform/vcl/application.h"
#include "stub/pictures.h"

namespace stowix {

TForm1::TForm1(TApplication& application, TStubState& state)
    : TForm(application, "Form1"),
      Button1(*this, "Button1"),
      Label1(*this, "Label1"),
      Button2(*this, "Button2"),
      Image1(*this, "Image1"),
      Gauge1(*this, "Gauge1"),
      s_(state) {
    SetCaption("PreSetup");
    ClientWidth = 319;
    ClientHeight = 92;
    Position = TPosition::poScreenCenter;
    BorderStyle = TBorderStyle::bsDialog;
    Color = clWhite;

    Image1.Left = 3, Image1.Top = 3, Image1.Width = 63, Image1.Height = 57;
    Image1.AutoSize = true;
    Image1.Picture = SetupPicture();

    Label1.Left = 66, Label1.Top = 8, Label1.Width = 245, Label1.Height = 38;
    Label1.Transparent = true;
    Label1.WordWrap = true;

    Gauge1.Left = 67, Gauge1.Top = 49, Gauge1.Width = 241, Gauge1.Height = 10;
    Gauge1.ShowText = false;
    Gauge1.ForeColor = clActiveCaption;

    Button1.Left = 68, Button1.Top = 66, Button1.Width = 85, Button1.Height = 23;
    Button1.SetCaption("O&k");
    Button1.Default = true;

    Button2.Left = 158, Button2.Top = 66, Button2.Width = 85, Button2.Height = 23;
    Button2.SetCaption("Abbr");

    ActiveControl = &Button1;

    c.Name = "c";
    c.SetTargetPath("c:\\temp\\");
    // Entries in folders get their folders, inside the private folder; a
    // file that cannot be created fails the expansion instead of going
    // missing.
    c.MakeDirectories = true;
    c.ExceptionOnFileError = true;
    c.Key = 0;
    c.CheckSpaceBeforeExpand = false;
    c.OnShowProgress = [this](int32_t& PercentageDone) { CShowProgress(PercentageDone); };

    OnCreate = [this](TComponent& Sender) { FormCreate(Sender); };
    OnDestroy = [this](TComponent& Sender) { FormDestroy(Sender); };
    Button1.OnClick = [this](TComponent& Sender) { Button1Click(Sender); };
    Button2.OnClick = [this](TComponent& Sender) { Button2Click(Sender); };
}

// Shared by every step of the run.
// The box shows what the failing step recorded below its text, once.
void TForm1::ErrorBox(std::string_view text, std::string_view caption, uint32_t flags) {
    s_.ExitStatus = exit_status::Error;
    const std::string cause = Cp1252FromUtf8(s_.Cause);
    s_.Cause.clear();
    Application().MessageBox(text, caption, flags, cause);
}

void TForm1::EndRunIfClosed() {
    if (Application().Terminated() && !s_.Launched) throw TRunClosed{};
}

}  // namespace stowix
