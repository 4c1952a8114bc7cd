// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Stored names that would lead outside the target directory.
//
// An archive decides where its files go only through names relative to
// TargetPath. A name with a ".." part, one that begins with "\" or "/" (a
// path from the root), or one that carries a drive ("c:...") would leave it;
// the driver refuses such an entry unless the host allows these names.

#include <string>
#include <string_view>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/short_string.h"

namespace stowix {

class EUnsafeEntryName : public Exception {
public:
    explicit EUnsafeEntryName(const ShortString& name,
                              const std::string& reason = "its name leads outside the target directory")
        : Exception("Refused entry \"" + name.str() + "\": " + reason) {}
};

// The name under which an entry is written on the host, from its stored
// bytes: UTF-8 when they decode as UTF-8, otherwise Windows-1252 (older
// writers), brought to UTF-8. The stub and the tool both write through it.
// Raises EUnsafeEntryName when the name no longer fits 255 bytes.
ShortString EntryHostName(const ShortString& stored);

// The host cuts a path at its first NUL, so the test looks at what the host
// would see.
bool IsUnsafeEntryName(std::string_view name);

}  // namespace stowix
