// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Message box flags and results, with the values the system gives them, and
// the button sets every backend shows for them.

#include <cstdint>
#include <string_view>
#include <vector>

namespace stowix {

constexpr uint32_t MB_OK = 0x00;
constexpr uint32_t MB_OKCANCEL = 0x01;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x02;
constexpr uint32_t MB_YESNOCANCEL = 0x03;
constexpr uint32_t MB_YESNO = 0x04;
constexpr uint32_t MB_RETRYCANCEL = 0x05;
constexpr uint32_t MB_ICONHAND = 0x10;  // also MB_ICONSTOP
constexpr uint32_t MB_ICONSTOP = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONASTERISK = 0x40;  // also MB_ICONINFORMATION
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

enum class TMsgIcon { None, Stop, Question, Exclamation, Information };

struct TMsgButton {
    int Id;
    std::string_view Caption;  // with its "&" mnemonic
};

// The buttons for flags, left to right (an unknown set is shown as OK).
std::vector<TMsgButton> MessageBoxButtons(uint32_t flags);
// Index into MessageBoxButtons of the button Enter presses.
std::size_t MessageBoxDefault(uint32_t flags);
// The answer when the box is closed without a button (the close box, Escape,
// end of input): Cancel where the box has it, else its only or default button.
int MessageBoxCloseAnswer(uint32_t flags);
TMsgIcon MessageBoxIcon(uint32_t flags);

}  // namespace stowix
