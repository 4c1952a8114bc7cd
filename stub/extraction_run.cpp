// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The run up to the expanded archive: the window changes, the copy of both
// blobs out of the program's own file, the expansion with one retry, and the
// progress strip.
//
// The strip is drawn on the window itself: 280 pixels from x = 23, the copy
// filling about its first third, the expansion the rest from x = 116. Every
// progress rectangle starts again at x = 24.

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/vcl/application.h"
#include "platform/vcl/message_box.h"
#include "stub/form1.h"

namespace stowix {

namespace {
constexpr int32_t kCopyBlock = 2049;
constexpr int32_t kExpansionStep = 24000;

// round() as the strip wants it: to the nearest integer, halves to the even
// neighbour. Values are bounded by the callers (see there), so the cast
// cannot overflow.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

int32_t SaturatingAdd(int32_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
}  // namespace


void TForm1::Button1Click(TComponent&) {
    // Step 3 processes messages while OK is still enabled; a second press
    // then must not start a second run.
    if (runStarted_) return;
    runStarted_ = true;

    Application().Screen().SetCursor(crHourGlass);
    Label1.SetCaption(s_.ConfigText[6].view());
    Application().ProcessMessages();
    Button1.SetEnabled(false);
    Button2.SetEnabled(false);
    Canvas.Rectangle(23, 45, 304, 60);
    Canvas.Brush.SetColor(clActiveCaption);
    try {
        EndRunIfClosed();
        RunSteps();
    } catch (const TRunClosed&) {
        // Closed before the launch: nothing more is copied, expanded or
        // started; the window's end removes the private folder.
    }
}

void TForm1::RunSteps() {
    // A payload whose seal is present and does not hold is damaged: none of
    // it is copied, expanded or started. Without a seal the run goes on as
    // the texts and blobs allow.
    if (!SealHolds()) {
        ErrorBox("File corrupted! Try download again!", "Invalid file", MB_OK);
        Close();
        return;
    }
    // The private folder, and room in it for both blobs, or text 5.
    if (!MakeRunFolder()) return FailWithTextFive();
    const int64_t free = s_.FreeSpaceOf ? s_.FreeSpaceOf(InRunFolder("")) : -1;
    const int64_t needed = int64_t{std::max(s_.Blob1Size, 0)} + std::max(s_.Blob2Size, 0);
    if (free >= 0 && free < needed) {
        s_.Cause = s_.RunFolder.HostPath() + ": not enough room: " + std::to_string(needed) + " bytes needed, " +
                   std::to_string(free) + " free";
        return FailWithTextFive();
    }

    switch (CopyBlobs()) {
        case TCopyResult::Copied: break;
        case TCopyResult::Damaged:
            // The file ends early or cannot be read: said, and the archive
            // is still tried, as far as it was copied.
            ErrorBox("File corrupted! Try download again!", "Invalid file", MB_OK);
            break;
        case TCopyResult::CannotWrite: return FailWithTextFive();
    }

    s_.Blob1Copied = 0;
    if (!ExpandPayload()) return FailWithTextFive();
    Canvas.Rectangle(23, 45, 303, 60);
    Application().ProcessMessages();
    EndRunIfClosed();
    if (s_.NoExec) {
        // --noexec: the files stay for inspection; nothing is started.
        Application().Screen().SetCursor(crDefault);
        s_.Keep = true;
        s_.ExitStatus = exit_status::Ok;
        Application().Terminate();
        return;
    }
    LaunchSetup();
}

// Text 5: the files cannot be made in the temporary directory. The run ends.
void TForm1::FailWithTextFive() {
    Application().Screen().SetCursor(crDefault);
    ErrorBox(s_.ConfigText[5].view(), "Setup", MB_OK | MB_ICONEXCLAMATION);
    DeleteTempFiles();
    Close();
}

bool TForm1::SealHolds() {
    try {
        TFileStream self(DosToHostPath(s_.ModuleFileName), TFileStream::fmOpenRead);
        if (!s_.SealOf) return true;
        const payload::SealCheck seal = s_.SealOf(self);
        if (seal.State != payload::SealState::Broken) return true;
        s_.Cause = DosToHostPath(s_.ModuleFileName) + ": the seal does not hold: " + seal.Why + " (download it again)";
    } catch (const Exception& e) {
        s_.Cause = "the program's own file cannot be read: " + e.Message();
    }
    return false;
}

void TForm1::DrawCopyProgress() {
    // F <= (sizes + 2 blocks) / sizes, at most 4,099 with sizes >= 1: the
    // right edge stays far inside an int.
    const double total = double(s_.Blob1Size) + double(s_.Blob2Size);
    const double f = (double(s_.Blob1Copied) + double(s_.Blob2Copied)) / total;
    Canvas.Rectangle(24, 45, 23 + RoundEven(f * 280 / 3), 60);
}

// Copies blob 1 to "\oxa.dat" and blob 2 to "\zdata1.dsk" in the private
// folder. Damaged: the program's own file ends early or cannot be read.
// CannotWrite: a copy cannot be created or written (a full disk).
TForm1::TCopyResult TForm1::CopyBlobs() {
    struct TWriteFailed {};
    try {
        // A payload whose sizes add to nothing, or a negative size, can only
        // be damaged.
        if (s_.Blob1Size < 0 || s_.Blob2Size < 0 || int64_t{s_.Blob1Size} + s_.Blob2Size == 0)
            throw EReadError("the payload's sizes are damaged");
        TFileStream self(DosToHostPath(s_.ModuleFileName), TFileStream::fmOpenRead);
        self.SetPosition(s_.BlobStart);
        std::vector<uint8_t> block(kCopyBlock);

        auto copy = [&](const char* name, int32_t size, int32_t& copied) {
            std::unique_ptr<TFileStream> dest;
            try {
                dest = DosCreateFile(InRunFolder(name));
            } catch (const Exception& e) {
                s_.Cause = e.Message();
                throw TWriteFailed{};
            }
            copied = 0;
            for (;;) {
                const int32_t got = self.Read(block.data(), kCopyBlock);
                if (got < 0) throw EReadError("cannot read the program's own file");
                // A read that delivers nothing before the blob is complete
                // means the file ends early.
                if (got == 0 && copied < size) throw EReadError("the program's own file ends early");
                copied = SaturatingAdd(copied, got);
                int32_t n = got;
                const bool last = copied > size || got == 0;
                if (copied > size) n = got - (copied - size);
                try {
                    if (n > 0 && dest->Write(block.data(), n) != n) {
                        s_.Cause = s_.RunFolder.HostPath() + "/" + (name + 1) + ": the disk is full";
                        throw TWriteFailed{};
                    }
                } catch (const EWriteError& e) {
                    s_.Cause = e.Message();
                    throw TWriteFailed{};
                }
                DrawCopyProgress();
                Application().ProcessMessages();
                EndRunIfClosed();
                if (last) break;
            }
        };
        s_.Blob2Copied = 0;
        copy("\\oxa.dat", s_.Blob1Size, s_.Blob1Copied);
        self.SetPosition(int64_t{s_.BlobStart} + s_.Blob1Size);
        copy("\\zdata1.dsk", s_.Blob2Size, s_.Blob2Copied);
        Application().ProcessMessages();
        EndRunIfClosed();
        return TCopyResult::Copied;
    } catch (const TWriteFailed&) {
        return TCopyResult::CannotWrite;
    } catch (const std::exception& e) {
        s_.Cause = DosToHostPath(s_.ModuleFileName) + ": " + e.what();
        return TCopyResult::Damaged;
    }
}

// Two attempts; the count of the progress goes on from the first.
bool TForm1::ExpandPayload() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            c.ExpandFile(InRunFolder("\\oxa.dat"), nullptr);
            s_.Cause.clear();
            return true;
        } catch (const EInOutError& e) {
            s_.Cause = e.Message();  // names its file and the system's error
        } catch (const std::exception& e) {
            s_.Cause = s_.RunFolder.HostPath() + "/oxa.dat: " + e.what();
        }
    }
    return false;
}

void TForm1::CShowProgress(int32_t&) {
    s_.Blob1Copied = SaturatingAdd(s_.Blob1Copied, kExpansionStep);
    // A size of 0 or below has no fraction to show.
    if (s_.Blob1Size > 0) {
        const double x = double(s_.Blob1Copied) / double(s_.Blob1Size);
        if (x <= 1.0) Canvas.Rectangle(24, 45, 116 + RoundEven(x * 187), 60);
    }
    Application().ProcessMessages();
    // Out of the expansion at once when the window was closed.
    EndRunIfClosed();
}

}  // namespace stowix
