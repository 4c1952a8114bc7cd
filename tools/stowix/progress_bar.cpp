// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/progress_bar.h"

#include <algorithm>
#include <cstdio>

#include "tools/stowix/tool_files.h"

namespace stowix {

// Redraws a single line in place: Show remembers the last percentages and skips repeats, while
// Finish wipes the line only if something has been drawn since the last wipe, so the destructor's
// call is harmless after an explicit one.
ProgressBar::ProgressBar(std::string label) : label_(std::move(label)), enabled_(StandardErrorIsTerminal()) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::SetLabel(std::string label) {
    label_ = std::move(label);
    // Show clamps percent to 0..100, so -2 never matches and the new label is drawn even at an
    // unchanged percentage.
    last_ = -2;
}

void ProgressBar::Show(int percent, int overall) {
    if (!enabled_) return;
    percent = std::clamp(percent, 0, 100);
    if (percent == last_ && overall == lastOverall_) return;
    last_ = percent;
    lastOverall_ = overall;
    constexpr int width = 30;
    int filled = percent * width / 100;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(width - filled), '.');
    // Keeps the tail: a 40-byte label becomes "..." plus its last 33 bytes, exactly filling the
    // 36-column field.
    std::string name = label_.size() > 36 ? "..." + label_.substr(label_.size() - 33) : label_;
    if (overall >= 0)
        std::fprintf(stderr, "\r%-36s [%s] %3d%%  all %3d%%", name.c_str(), bar.c_str(), percent, std::clamp(overall, 0, 100));
    else
        std::fprintf(stderr, "\r%-36s [%s] %3d%%", name.c_str(), bar.c_str(), percent);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::Finish() {
    if (enabled_ && drawn_) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }
    drawn_ = false;
}

}  // namespace stowix
