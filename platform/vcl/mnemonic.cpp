// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "platform/vcl/mnemonic.h"

namespace stowix {

namespace {
// Parses a caption in one pass and matches a key against the mnemonic found, ignoring the case of
// ASCII letters only.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

TMnemonicText SplitMnemonic(std::string_view caption) {
    TMnemonicText r{{}, std::string::npos, 0};
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // An "&" that ends the caption marks nothing and is kept as text.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            // The first marker wins: "&Yes && &No" gives "Yes & No" with Key 'Y' and Index 0.
            if (caption[i] != '&' && r.Key == 0) {
                r.Index = r.Text.size();
                r.Key = caption[i];
            }
        }
        r.Text.push_back(caption[i]);
    }
    return r;
}

bool IsMnemonic(std::string_view caption, char key) {
    const char k = SplitMnemonic(caption).Key;
    return k != 0 && key != 0 && Upper(k) == Upper(key);
}

}  // namespace stowix
