// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/environment.h"

namespace stowix {

namespace {
std::vector<std::string> Entries(const TEnvironmentBlock& b) {
    std::vector<std::string> out;
    for (const char* p = b.Data(); *p != '\0'; p += lstrlen(p) + 1) out.emplace_back(p);
    return out;
}
}  // namespace

TEST(EnvironmentBlock, AddsTempOnlyWhenNeitherTmpNorTempIsThere) {
    struct Case {
        std::vector<std::string> in;
        std::vector<std::string> out;
    } cases[] = {
        {{"PATH=/bin"}, {"PATH=/bin", "TEMP=/tmp"}},
        {{"TMPDIR=/var/x", "HOME=/h"}, {"TMPDIR=/var/x", "HOME=/h", "TEMP=/var/x"}},
        {{"TMP=/a"}, {"TMP=/a"}},
        {{"TEMP=/b", "X=1"}, {"TEMP=/b", "X=1"}},
        // MYTMP is not TMP: the block still gets its TEMP.
        {{"MYTMP=/c"}, {"MYTMP=/c", "TEMP=/tmp"}},
        // An empty entry would end the block early; it is left out.
        {{"A=1", "", "B=2"}, {"A=1", "B=2", "TEMP=/tmp"}},
        {{}, {"TEMP=/tmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.empty() ? "(empty)" : c.in[0]);
        EXPECT_EQ(Entries(TEnvironmentBlock(c.in)), c.out);
    }
}

TEST(EnvironmentBlock, OfProcessHoldsTheProcessEnvironment) {
    ::setenv("STOWIX_ENV_PROBE", "x y=z", 1);
    auto entries = Entries(TEnvironmentBlock::OfProcess());
    ::unsetenv("STOWIX_ENV_PROBE");
    EXPECT_NE(std::find(entries.begin(), entries.end(), "STOWIX_ENV_PROBE=x y=z"), entries.end());
}

TEST(EnvironmentBlock, EntriesAndVariablesSetOverThem) {
    const TEnvironmentBlock block({"TMP=/a", "MYTMP=/b", "PATH=/bin"});
    EXPECT_EQ(block.Entries(), (std::vector<std::string>{"TMP=/a", "MYTMP=/b", "PATH=/bin"}));
    // Only the exact name is replaced, in place; a missing one is added.
    EXPECT_EQ(WithVariables(block.Entries(), {{"TMP", "/x"}, {"USER_PWD", "/home/u"}}),
              (std::vector<std::string>{"TMP=/x", "MYTMP=/b", "PATH=/bin", "USER_PWD=/home/u"}));
}

}  // namespace stowix
