// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Where `stowix pack` finds a stub program it is given by name.

#include <string>
#include <vector>

namespace stowix {

// The places a stub program called `name` is looked for, in order: beside
// the running stowix (a build tree, or a copy kept with its stubs), then the
// folder an install puts the stubs in, relative to stowix's own folder.
std::vector<std::string> StubPlaces(const std::string& name);

// The first of StubPlaces(name) that holds a file. When none does, throws an
// Exception that names every place looked at and points at --stub.
std::string FindStub(const std::string& name);

// The --stub value as a path: a value without "/" that is no file in the
// current folder is a stub program's name and is looked up with FindStub.
std::string ResolveStubOption(const std::string& value);

}  // namespace stowix
