// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// Start-up: the temporary directory, the payload's texts and the blob sizes.

#include "platform/dos/dos_path.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/vcl/application.h"
#include "stub/find_temp_dir.h"
#include "stub/form1.h"
#include "payload/payload_layout.h"

namespace stowix {

namespace {
int32_t StrToInt(const ShortString& text) {
    auto v = payload::ParseDecimal(text.view());
    if (!v) throw EConvertError("'" + text.str() + "' is not a valid integer value");
    return *v;
}
}  // namespace

void TForm1::FormCreate(TComponent&) {
    // The run makes its private folder in here (and sets the component's
    // target path to it then).
    s_.TempBase = s_.TmpDir.empty() ? DosToHostPath(FindTempDir(s_.Environment)) : s_.TmpDir;
    Application().ProcessMessages();

    payload::Layout layout;
    try {
        TFileStream self(DosToHostPath(s_.ModuleFileName), TFileStream::fmOpenRead);
        layout = payload::ReadLayout(self);
    } catch (const EFOpenError& e) {
        // Run without read permission (execute only): the reason, not a guess.
        layout.Problem = payload::LayoutProblem::Unreadable;
        const std::string why = e.Message();
        const auto at = why.rfind("\": ");
        s_.PayloadUnreadable = at == std::string::npos ? why : why.substr(at + 3);
    }
    // Without a valid payload there is nothing to offer: the program ends
    // without showing its window.
    if (layout.Problem != payload::LayoutProblem::None) {
        s_.ExitStatus = exit_status::Error;
        s_.PayloadProblem = payload::ProblemText(layout.Problem);
        Application().Terminate();
        return;
    }
    for (std::size_t k = 1; k <= 10; ++k) s_.ConfigText[k] = layout.Texts[k];
    s_.BlobStart = static_cast<int32_t>(layout.BlobStart);

    s_.Blob1Size = StrToInt(s_.ConfigText[9]);
    s_.Blob2Size = StrToInt(s_.ConfigText[10]);
    SetCaption(s_.ConfigText[8].view());
    Label1.SetCaption(s_.ConfigText[2].view());
    Button2.SetCaption(s_.ConfigText[1].view());
}

}  // namespace stowix
