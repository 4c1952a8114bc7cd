// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tests/stub/stub_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "archive/archive_writer.h"
#include "archive/stowix.h"
#include "platform/rtl/streams.h"
#include "platform/win/module.h"

namespace stowix {

namespace stubtest {

Bytes MakeArchive(const std::vector<FileEntry>& entries, uint8_t method) {
    TStowix c;
    TMemoryStream out;
    TArchiveWriter w(c, out, method);
    for (const auto& e : entries) {
        TMemoryStream in(e.Data.data(), e.Data.size());
        w.AddStream(in, static_cast<int64_t>(e.Data.size()), e.Name, method, 0x5A8C6000, 0x20);
    }
    w.Finish();
    return out.Bytes();
}

// extra runs before the log line, so an exit in it keeps "NAME ran" out of the log. It must bring
// its own closing newline, and log must hold no single quote, which would end the quoting.
Bytes SetupScript(const std::string& name, const std::string& log, const std::string& extra) {
    return testsupport::FromString("#!/bin/sh\n" + extra + "echo \"" + name + " ran\" >> '" + log + "'\n");
}

payload::ConfigTexts ExampleTexts() {
    payload::ConfigTexts t = payload::DefaultTexts();
    // Empty stands for the real blob size, which MakeStubFile fills in.
    t[9] = "";
    t[10] = "";
    return t;
}

// texts is a copy, so filling in 9 and 10 leaves the caller's alone. The trailer records the
// length of the image only, not of the whole file.
Bytes MakeStubFile(const Bytes& image, payload::ConfigTexts texts, const Bytes& blob1, const Bytes& blob2) {
    if (texts[9].empty()) texts[9] = std::to_string(blob1.size());
    if (texts[10].empty()) texts[10] = std::to_string(blob2.size());
    Bytes f = image;
    const std::string head = payload::EncodeTexts(texts);
    f.insert(f.end(), head.begin(), head.end());
    f.insert(f.end(), blob1.begin(), blob1.end());
    f.insert(f.end(), blob2.begin(), blob2.end());
    const auto t = payload::Trailer::ForImageLength(static_cast<int64_t>(image.size()));
    f.insert(f.end(), {t.B0, t.B1, t.B2, t.Check});
    return f;
}

StubRun::StubRun() {
    tempDir_ = dir_ / "tmp";
    std::filesystem::create_directory(tempDir_);
    // State can be used from here on, while Rec, App and Form need Create first. The path must
    // name the file WriteStub writes.
    state_ = std::make_unique<TStubState>(TEnvironmentBlock({"TMP=" + tempDir_, "PATH=/usr/bin:/bin"}),
                                          HostToDosPath(dir_ / "stub.exe").str());
    state_->Offers32BitInterface = [] { return true; };
    state_->SkipPause = true;
}

bool StubRun::SharedHoldsOnly(const std::vector<std::string>& planted) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tempDir_)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so both lists are sorted. A planted name that has gone fails
    // the comparison just as an extra one does.
    std::sort(names.begin(), names.end());
    std::vector<std::string> want = planted;
    std::sort(want.begin(), want.end());
    return names == want;
}

void StubRun::WriteStub(const Bytes& file) { testsupport::WriteFile(dir_ / "stub.exe", file); }

void StubRun::Create() {
    auto rec = std::make_unique<TRecordingBackend>();
    // Taken before the move hands the backend to the application; the pointer is valid only as
    // long as app_ keeps it.
    rec_ = rec.get();
    app_ = std::make_unique<TApplication>(std::move(rec));
    app_->SetTitle("PreSetup");
    form_ = &app_->CreateForm<TForm1>(*state_);
}

void StubRun::RunToEnd() {
    // Tests that queue actions have called Create already. After Destroy the log can still be
    // read, but Form must not be used.
    if (!app_) Create();
    app_->Run();
    Destroy();
}

std::vector<std::string> Only(const TRecordingBackend& rec, const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const auto& l : rec.Log())
        for (const auto& p : prefixes)
            if (l.rfind(p, 0) == 0) {
                out.push_back(l);
                // A line matching two prefixes is kept once.
                break;
            }
    return out;
}

}  // namespace stubtest

}  // namespace stowix
