// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A one-line progress bar on standard error, drawn only when standard error
// is a terminal; otherwise every call does nothing.

#include <cstdint>
#include <string>

namespace stowix {

class ProgressBar {
public:
    explicit ProgressBar(std::string label);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool Enabled() const { return enabled_; }
    // For -q: nothing is drawn from here on.
    void Disable() {
        Finish();
        enabled_ = false;
    }
    void SetLabel(std::string label);
    // percent 0 to 100 of the current item; overall (optional) 0 to 100.
    void Show(int percent, int overall = -1);
    // Erases the bar; a later Show draws it again.
    void Finish();

private:
    std::string label_;
    bool enabled_;
    bool drawn_ = false;
    int last_ = -2;
    int lastOverall_ = -2;
};

}  // namespace stowix
