// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/message_box.h"

namespace stowix {

namespace {
// Splits a flags word by hex digit: the lowest picks the button set, the next the icon, the third
// the default button. The default and the close answer are both derived from MessageBoxButtons, so
// they follow any change to a set.
constexpr TMsgButton kOk{IDOK, "OK"};
constexpr TMsgButton kCancel{IDCANCEL, "Cancel"};
constexpr TMsgButton kAbort{IDABORT, "&Abort"};
constexpr TMsgButton kRetry{IDRETRY, "&Retry"};
constexpr TMsgButton kIgnore{IDIGNORE, "&Ignore"};
constexpr TMsgButton kYes{IDYES, "&Yes"};
constexpr TMsgButton kNo{IDNO, "&No"};
}  // namespace

std::vector<TMsgButton> MessageBoxButtons(uint32_t flags) {
    switch (flags & 0x0F) {
        case MB_OKCANCEL: return {kOk, kCancel};
        case MB_ABORTRETRYIGNORE: return {kAbort, kRetry, kIgnore};
        case MB_YESNOCANCEL: return {kYes, kNo, kCancel};
        case MB_YESNO: return {kYes, kNo};
        case MB_RETRYCANCEL: return {kRetry, kCancel};
        default: return {kOk};
    }
}

std::size_t MessageBoxDefault(uint32_t flags) {
    const std::size_t n = MessageBoxButtons(flags).size();
    // MB_DEFBUTTON3 gives index 2, which a two-button set lacks, so the first button is used
    // instead; the result is always a valid index into the set.
    const std::size_t want = (flags & 0xF00) >> 8;
    return want < n ? want : 0;
}

int MessageBoxCloseAnswer(uint32_t flags) {
    const auto buttons = MessageBoxButtons(flags);
    for (const auto& b : buttons)
        if (b.Id == IDCANCEL) return IDCANCEL;
    // MB_YESNO with MB_DEFBUTTON2 has no Cancel and so answers IDNO.
    return buttons[MessageBoxDefault(flags)].Id;
}

TMsgIcon MessageBoxIcon(uint32_t flags) {
    switch (flags & 0xF0) {
        case MB_ICONSTOP: return TMsgIcon::Stop;
        case MB_ICONQUESTION: return TMsgIcon::Question;
        case MB_ICONEXCLAMATION: return TMsgIcon::Exclamation;
        case MB_ICONINFORMATION: return TMsgIcon::Information;
        default: return TMsgIcon::None;
    }
}

}  // namespace stowix
