// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// A Windows program's manifest and the execution level in it, read and
// rewritten in place: on a small fixture (tests/fuzz/corpus/README.md says
// how it was made) and on the Windows programs of this build.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "payload/pe_manifest.h"
#include "payload/pe_resources.h"
#include "tests/support/test_support.h"

namespace stowix {
namespace {

using payload::ExecutionLevel;

std::vector<uint8_t> Fixture(const char* name) {
    return testsupport::ReadFile(testsupport::SourceDir() + "/tests/fuzz/corpus/fuzz_stub_marker/" + name);
}

std::string_view View(const std::vector<uint8_t>& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size()};
}

TEST(PeManifest, LevelRewrittenInPlace) {
    const std::vector<uint8_t> original = Fixture("manifest.exe");
    const auto level = payload::ReadExecutionLevel(View(original));
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->Level, "asInvoker");
    // The value, its quote and the room of 11 blanks and the one in front
    // of uiAccess.
    EXPECT_EQ(level->Room, 9u + 1u + 12u);
    EXPECT_EQ(View(original).substr(level->ValueAt, 10), "asInvoker\"");

    std::vector<uint8_t> elevated = original;
    ASSERT_TRUE(payload::WriteExecutionLevel(elevated, payload::kLevelRequireAdministrator));
    ASSERT_EQ(elevated.size(), original.size());
    const auto now = payload::ReadExecutionLevel(View(elevated));
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->Level, "requireAdministrator");
    EXPECT_EQ(now->Room, level->Room);
    // Only the room changed, and the next attribute is still one.
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (i < level->ValueAt || i >= level->ValueAt + level->Room) {
            ASSERT_EQ(elevated[i], original[i]) << i;
        }
    }
    EXPECT_NE(View(elevated).find("level=\"requireAdministrator\" uiAccess=\"false\"/>"), std::string_view::npos);

    // And back: the same bytes as before.
    std::vector<uint8_t> back = elevated;
    ASSERT_TRUE(payload::WriteExecutionLevel(back, payload::kLevelAsInvoker));
    EXPECT_EQ(back, original);

    // A level longer than the room, or one that would break the XML, is
    // refused and changes nothing.
    for (const char* refused : {"requireAdministratorXX", "as\"Invoker", "a<b"}) {
        std::vector<uint8_t> copy = elevated;
        EXPECT_FALSE(payload::WriteExecutionLevel(copy, refused)) << refused;
        EXPECT_EQ(copy, elevated) << refused;
    }
}

// Images without a manifest, and every prefix of one with it: no level, no
// fault, nothing written.
TEST(PeManifest, NoManifestNoLevel) {
    std::vector<uint8_t> versionOnly = Fixture("versioninfo.exe");
    EXPECT_FALSE(payload::ReadExecutionLevel(View(versionOnly)).has_value());
    EXPECT_FALSE(payload::WriteExecutionLevel(versionOnly, payload::kLevelRequireAdministrator));
    std::vector<uint8_t> elf = Fixture("elf-note");
    EXPECT_FALSE(payload::WriteExecutionLevel(elf, payload::kLevelRequireAdministrator));
    EXPECT_EQ(elf, Fixture("elf-note"));
    const std::vector<uint8_t> whole = Fixture("manifest.exe");
    for (std::size_t n = 0; n < whole.size(); ++n) {
        const auto cut = payload::ReadExecutionLevel(View(whole).substr(0, n));
        if (cut) {
            EXPECT_EQ(cut->Level, "asInvoker") << n;
        }
    }
}

TEST(PeManifest, SubsystemOfTheFixtures) {
    EXPECT_EQ(payload::PeSubsystem(View(Fixture("manifest.exe"))), 3);
    EXPECT_FALSE(payload::PeSubsystem(View(Fixture("elf-note"))).has_value());
}

// The Windows programs of this build: each has its manifest and VERSIONINFO;
// the stubs' level is asInvoker with room for requireAdministrator.
TEST(PeManifest, TheBuiltWindowsPrograms) {
    int seen = 0;
    const struct {
        const char* name;
        uint16_t subsystem;
    } programs[] = {{"presetup.exe", 2}, {"presetup-con.exe", 3}, {"stowix.exe", 3}};
    for (const auto& p : programs) {
        const std::string path = testsupport::BinDir() + "/" + p.name;
        if (!std::filesystem::exists(path)) continue;
        SCOPED_TRACE(p.name);
        ++seen;
        std::vector<uint8_t> image = testsupport::ReadFile(path);
        EXPECT_EQ(payload::PeSubsystem(View(image)), p.subsystem);
        EXPECT_TRUE(payload::FindPeResource(View(image), payload::kPeResourceVersion).has_value());
        const auto manifest = payload::FindPeResource(View(image), payload::kPeResourceManifest);
        ASSERT_TRUE(manifest.has_value());
        const std::string_view xml = View(image).substr(manifest->At, manifest->Size);
        for (const char* part : {"<requestedExecutionLevel level=\"asInvoker\"", "supportedOS", "PerMonitorV2",
                                 "<longPathAware", "Microsoft.Windows.Common-Controls"})
            EXPECT_NE(xml.find(part), std::string_view::npos) << part;
        const auto level = payload::ReadExecutionLevel(View(image));
        ASSERT_TRUE(level.has_value());
        EXPECT_EQ(level->Level, "asInvoker");
        EXPECT_TRUE(payload::WriteExecutionLevel(image, payload::kLevelRequireAdministrator));
    }
    if (seen == 0) GTEST_SKIP() << "no Windows program in " << testsupport::BinDir();
}

}  // namespace
}  // namespace stowix
