// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/text_fit.h"

#include "platform/rtl/text_wrap.h"
#include "tools/stowix/char_widths.h"
#include "tools/stowix/stub_texts.h"

namespace stowix {

namespace {
std::string Named(int k) { return "text " + std::to_string(k) + " (" + TextKeyName(k) + ")"; }

// The caption as a button shows it: "&&" is one "&", a single "&" marks the
// mnemonic and is not drawn.
std::string CaptionShown(std::string_view caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}
}  // namespace

std::vector<std::string> TextsThatDoNotFit(const payload::ConfigTexts& texts) {
    std::vector<std::string> out;
    // A text fits when it fits in every font; the first font it does not
    // fit in is named.
    auto firstMisfit = [](auto fits) -> const DialogFont* {
        for (const DialogFont& f : DialogFonts())
            if (!fits(f)) return &f;
        return nullptr;
    };
    auto in = [](const DialogFont& f) { return " in " + std::string(f.Name); };
    // The label's texts: the opening message and the one shown while the run goes on.
    for (int k : {2, 6}) {
        const std::string_view text = texts[static_cast<std::size_t>(k)].view();
        auto lines = [&](const DialogFont& f) {
            return WrapText(text, kMessageWidth, [&f](std::string_view s) { return f.Width(s); }).size();
        };
        if (const DialogFont* f = firstMisfit([&](const DialogFont& g) { return lines(g) <= kMessageLines; }))
            out.push_back(Named(k) + " takes " + std::to_string(lines(*f)) + " lines of the message's " +
                          std::to_string(kMessageLines) + in(*f) + "; shorten it");
    }
    const std::string caption = CaptionShown(texts[1].view());
    if (const DialogFont* f = firstMisfit([&](const DialogFont& g) { return g.Width(caption) <= kCaptionWidth; }))
        out.push_back(Named(1) + " is " + std::to_string(f->Width(caption)) + " pixels wide" + in(*f) +
                      "; the button holds " + std::to_string(kCaptionWidth));
    const std::string_view title = texts[8].view();
    if (const DialogFont* f = firstMisfit([&](const DialogFont& g) { return g.Width(title) <= kTitleWidth; }))
        out.push_back(Named(8) + " is " + std::to_string(f->Width(title)) + " pixels wide" + in(*f) +
                      "; the title bar holds " + std::to_string(kTitleWidth));
    return out;
}

}  // namespace stowix
