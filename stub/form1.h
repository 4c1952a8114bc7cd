// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// TForm1, the stub's one window: a picture, the message, a progress strip
// drawn on the window itself, OK and Cancel, and the archive component that
// expands the payload. All behaviour is in the handlers:
//   FormCreate     finds the temporary directory and reads the payload
//   Button1Click   the run: copy, expand, pause, launch, wait, clean up
//   Button2Click   Cancel
//   FormDestroy    removes the copied archive, on every way out
//   CShowProgress  draws the expansion's progress

#include <cstdint>
#include <string_view>

#include "archive/stowix.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "stub/stub_state.h"

namespace stowix {

class TApplication;

class TForm1 : public TForm {
public:
    TForm1(TApplication& application, TStubState& state);

    TButton Button1;
    TLabel Label1;
    TButton Button2;
    TStowix c;
    TImage Image1;
    TGauge Gauge1;

    void Button1Click(TComponent& Sender);
    void FormCreate(TComponent& Sender);
    void Button2Click(TComponent& Sender);
    void FormDestroy(TComponent& Sender);
    void CShowProgress(int32_t& PercentageDone);

    // The run's parts, in their order.
    bool SealHolds();
    bool MakeRunFolder();
    bool MakeTargetFolder();
    enum class TCopyResult { Copied, Damaged, CannotWrite };
    TCopyResult CopyBlobs();
    bool ExpandPayload();
    void LaunchSetup();
    void Pause(int16_t seconds);
    uint16_t LaunchAndWait(const ShortString& path, uint16_t showMode);
    // The setup program asks for an administrator and the run has none:
    // the stub starts itself again as one (see elevated_restart.cpp).
    bool ElevationWouldHelp() const;
    uint16_t RestartElevated();
    void DeleteTempFiles();
    // Removes the private folder whole, unless it is to be kept.
    void RemoveRunFolder();

    // The progress strip.
    void DrawCopyProgress();

private:
    // A close request reached the window before the launch: the run ends.
    struct TRunClosed {};
    void EndRunIfClosed();
    void ErrorBox(std::string_view text, std::string_view caption, uint32_t flags);
    void FailWithTextFive();
    void RunSteps();

    TStubState& s_;
    bool runStarted_ = false;
};

// A name the run keeps in its folder ("\oxa.dat" and the like; empty for
// the folder itself) in the form the DOS file services and the component
// take: relative to the folder held, which is the working directory.
ShortString InRunFolder(std::string_view name);

// The files that DeleteTempFiles removes from the temporary directory.
extern const char* const kDeletionList[28];

}  // namespace stowix
