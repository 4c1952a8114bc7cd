// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Builds small stub files and runs the stub's window on the recording
// backend: a scratch directory with a temporary directory inside, the stub
// file, and a state that points the stub at both.

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/recording_backend.h"
#include "stub/form1.h"
#include "payload/payload_layout.h"
#include "stub/stub_state.h"
#include "tests/support/test_support.h"

namespace stowix {

namespace stubtest {

using testsupport::Bytes;

struct FileEntry {
    std::string Name;
    Bytes Data;
};

// An archive of the entries, all with one method.
Bytes MakeArchive(const std::vector<FileEntry>& entries, uint8_t method);
// A setup program (a shell script) that appends "NAME ran" to log.
Bytes SetupScript(const std::string& name, const std::string& log, const std::string& extra = "");

// image, the skipped byte, the texts (9 and 10 as given, or the blob sizes
// when empty), both blobs and the trailer.
Bytes MakeStubFile(const Bytes& image, payload::ConfigTexts texts, const Bytes& blob1, const Bytes& blob2);
payload::ConfigTexts ExampleTexts();

class StubRun {
public:
    StubRun();
    // The stub file is written to Dir/"stub.exe".
    void WriteStub(const Bytes& file);
    std::string TempDir() const { return tempDir_; }  // host path
    std::string Temp(const std::string& name) const { return tempDir_ + "/" + name; }
    // A file in the run's private folder (while it exists, or with Keep).
    std::string Private(const std::string& name) const { return state_->RunFolder.HostPath() + "/" + name; }
    // True when the shared temporary directory holds nothing but `planted`.
    bool SharedHoldsOnly(const std::vector<std::string>& planted) const;
    std::string Log() const { return dir_ / "setup.log"; }
    const testsupport::ScratchDir& Dir() const { return dir_; }

    TStubState& State() { return *state_; }
    TRecordingBackend& Rec() { return *rec_; }
    TApplication& App() { return *app_; }
    TForm1& Form() { return *form_; }

    // Creates the application and the window (FormCreate runs).
    void Create();
    // Create, Run, then destroy the window (FormDestroy runs); the log stays.
    void RunToEnd();
    void Destroy() { app_->DestroyForms(); }

private:
    testsupport::ScratchDir dir_;
    std::string tempDir_;
    std::unique_ptr<TStubState> state_;
    TRecordingBackend* rec_ = nullptr;
    std::unique_ptr<TApplication> app_;
    TForm1* form_ = nullptr;
};

// Lines of the log that start with one of the prefixes, in order.
std::vector<std::string> Only(const TRecordingBackend& rec, const std::vector<std::string>& prefixes);

}  // namespace stubtest

}  // namespace stowix
