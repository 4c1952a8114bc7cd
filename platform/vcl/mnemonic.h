// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Captions mark a mnemonic with "&" before its letter; "&&" is one "&".

#include <cstddef>
#include <string>
#include <string_view>

namespace stowix {

struct TMnemonicText {
    std::string Text;         // the caption without the markers
    std::size_t Index;        // position of the mnemonic in Text, or npos
    char Key;                 // the mnemonic letter as written, or 0
};

TMnemonicText SplitMnemonic(std::string_view caption);

// True when key (any case) is the caption's mnemonic.
bool IsMnemonic(std::string_view caption, char key);

}  // namespace stowix
