// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Reaching a file's folder without following links.
//
// A target path is made of a part the caller vouches for (the folder it
// chose to write into) and a part that comes from elsewhere (an archive's
// stored name). Links in the first part are followed as usual. Each folder
// of the second part is opened relative to the one before it, refusing a
// symbolic link, so that nothing below the vouched-for folder is created,
// replaced or changed through a link, however the folders were laid out or
// swapped while the walk runs.

#include <string>
#include <string_view>

namespace stowix {

// An open descriptor, closed with its owner.
class TUniqueFd {
public:
    TUniqueFd() = default;
    explicit TUniqueFd(int fd) : fd_(fd) {}
    ~TUniqueFd();
    TUniqueFd(TUniqueFd&& other) noexcept : fd_(other.Release()) {}
    TUniqueFd& operator=(TUniqueFd&& other) noexcept;
    TUniqueFd(const TUniqueFd&) = delete;
    TUniqueFd& operator=(const TUniqueFd&) = delete;

    int Get() const { return fd_; }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// The folder that holds the last part of a host path, opened, and that
// last part's name.
struct TParentFolder {
    TUniqueFd Fd;
    std::string Leaf;
};

// Why a walk failed: the errno of the step, and for a link the folder's
// name as it stands in the path.
struct TWalkFailure {
    int Error = 0;
    std::string LinkAt;  // non-empty: this folder of the path is a symbolic link
};

// Opens the folder that holds the last part of hostPath. The first
// trustedLength characters of hostPath (cut back to the last "/" in them)
// are opened as a whole, links followed; each folder after them is opened
// without following a link. Returns false and fills failure when a step
// fails. A path that ends in "/" has an empty Leaf.
bool OpenParentFolder(const std::string& hostPath, std::size_t trustedLength, TParentFolder& parent,
                      TWalkFailure& failure);

}  // namespace stowix
