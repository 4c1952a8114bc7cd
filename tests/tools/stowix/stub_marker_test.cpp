// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// The stub's version marker, read from small ELF images made here and from
// the stub programs of this build (an ELF stub on Linux, presetup.exe in the
// Windows build), whole and cut short.

#include "payload/stub_marker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace stowix {
namespace {

void Put(std::string& s, std::size_t at, uint64_t v, int size) {
    if (s.size() < at + size) s.resize(at + size, '\0');
    for (int i = 0; i < size; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string Padded(std::string s) {
    s.resize((s.size() + 3) / 4 * 4, '\0');
    return s;
}

// One note: sizes, type, the name and descriptor with their 0 and padding.
std::string Note(const std::string& owner, uint32_t type, const std::string& desc) {
    std::string n;
    Put(n, 0, owner.size() + 1, 4);
    Put(n, 4, desc.size() + 1, 4);
    Put(n, 8, type, 4);
    return n + Padded(owner + '\0') + Padded(desc + '\0');
}

// A little-endian ELF image (64-bit or 32-bit) with one PT_NOTE program
// header per segment, the segments behind the headers.
std::string Elf(bool wide, const std::vector<std::string>& segments) {
    const std::size_t header = wide ? 64 : 52, entry = wide ? 56 : 32;
    std::string e = std::string("\x7f" "ELF") + (wide ? '\x02' : '\x01') + "\x01\x01";
    e.resize(header, '\0');
    Put(e, wide ? 32 : 28, header, wide ? 8 : 4);  // e_phoff
    Put(e, wide ? 54 : 42, entry, 2);               // e_phentsize
    Put(e, wide ? 56 : 44, segments.size(), 2);     // e_phnum
    std::size_t at = header + entry * segments.size();
    e.resize(at, '\0');
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::size_t ph = header + entry * i;
        Put(e, ph, 4, 4);  // PT_NOTE
        Put(e, ph + (wide ? 8 : 4), at, wide ? 8 : 4);
        Put(e, ph + (wide ? 32 : 16), segments[i].size(), wide ? 8 : 4);
        e += segments[i];
        at += segments[i].size();
    }
    return e;
}

const std::string kAbiTag = Note("GNU", 1, std::string("\0\0\0\0\3\0\0\0\2\0\0\0\0\0\0", 15));
const std::string kMarker = Note("stowix", 1, "presetup-tty 1.1.0");

TEST(StubMarker, ElfNotes) {
    std::string longDesc = kMarker;
    Put(longDesc, 4, 4096, 4);  // a descriptor size past the segment's end
    std::string pastEnd = Elf(true, {kMarker});
    Put(pastEnd, 64 + 32, 1 << 20, 8);  // a segment size past the file's end
    std::string bigEndian = Elf(true, {kMarker});
    bigEndian[5] = '\x02';
    const struct {
        const char* what;
        std::string image;
        bool found;
    } cases[] = {
        {"64-bit, the marker behind another note", Elf(true, {kAbiTag + kMarker}), true},
        {"32-bit, the marker in the second segment", Elf(false, {kAbiTag, kMarker}), true},
        {"other notes only (a stub built before the marker)", Elf(true, {kAbiTag}), false},
        {"no note segment", Elf(true, {}), false},
        {"the owner's note of another type", Elf(true, {Note("stowix", 2, "presetup 1.1.0")}), false},
        {"another owner", Elf(true, {Note("stowi", 1, "presetup 1.1.0")}), false},
        {"a descriptor size past the segment", Elf(true, {longDesc}), false},
        {"a segment past the file", pastEnd, false},
        {"big-endian", bigEndian, false},
        {"a marker without a version", Elf(true, {Note("stowix", 1, "presetup")}), false},
        {"not an image", std::string(100, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto m = ReadStubMarker(c.image);
        ASSERT_EQ(m.has_value(), c.found);
        if (m) {
            EXPECT_EQ(m->Program, "presetup-tty");
            EXPECT_EQ(m->Version, "1.1.0");
        }
        // Cut short anywhere, an image yields its marker only while the note is whole.
        for (std::size_t n = 0; n < c.image.size(); ++n) {
            const auto cut = ReadStubMarker(std::string_view(c.image).substr(0, n));
            if (cut) {
                EXPECT_EQ(cut->Program, "presetup-tty") << n;
            }
        }
    }
}

// A PE stub's VERSIONINFO (a small fixture made with mingw-w64's windres; see
// tests/fuzz/corpus/README.md), whole and cut short anywhere.
TEST(StubMarker, PeVersionInfo) {
    const testsupport::Bytes bytes =
        testsupport::ReadFile(testsupport::SourceDir() + "/tests/fuzz/corpus/fuzz_stub_marker/versioninfo.exe");
    const std::string image(bytes.begin(), bytes.end());
    const auto m = ReadStubMarker(image);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->Program, "presetup.exe");
    EXPECT_EQ(m->Version, "1.1.0");
    for (std::size_t n = 0; n < image.size(); ++n) {
        const auto cut = ReadStubMarker(std::string_view(image).substr(0, n));
        if (cut) {
            EXPECT_EQ(cut->Program, "presetup.exe") << n;
        }
    }
    // A PE whose resource directory entry points outside the file.
    std::string broken = image;
    const auto pe = static_cast<std::size_t>(static_cast<uint8_t>(image[0x3C]));
    Put(broken, pe + 24 + 112 + 16, 0x7FFFFFF0, 4);
    EXPECT_FALSE(ReadStubMarker(broken).has_value());
}

// The stubs this build made carry their own name and the project's version;
// prefixes of them (the headers cut anywhere) give no marker and no fault.
TEST(StubMarker, TheBuiltStubs) {
    int seen = 0;
    for (const std::string name : {"presetup", "presetup-tty", "presetup.exe", "presetup-con.exe"}) {
        const std::string path = testsupport::BinDir() + "/" + name;
        if (!std::filesystem::exists(path)) continue;
        SCOPED_TRACE(name);
        ++seen;
        const testsupport::Bytes bytes = testsupport::ReadFile(path);
        const std::string image(bytes.begin(), bytes.end());
        const auto m = ReadStubMarker(image);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->Program, name);
        EXPECT_EQ(m->Version, STOWIX_TEST_VERSION);
        for (std::size_t n = 0; n < image.size(); n += n < 8192 ? 1 : 4093)
            (void)ReadStubMarker(std::string_view(image).substr(0, n));
        for (std::size_t n = image.size() > 8192 ? image.size() - 8192 : 0; n < image.size(); ++n)
            (void)ReadStubMarker(std::string_view(image).substr(0, n));
    }
    EXPECT_GT(seen, 0) << "no stub program in " << testsupport::BinDir();
}
}  // namespace
}  // namespace stowix
