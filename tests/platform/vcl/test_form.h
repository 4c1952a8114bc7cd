// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// A small form for the tests: two buttons and a label, handlers that note
// what happened; and an application on the recording backend for it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/recording_backend.h"

namespace stowix {

class TTestForm : public TForm {
public:
    explicit TTestForm(TApplication& app, std::vector<std::string>& notes)
        : TForm(app, "Form1"), Button1(*this, "Button1"), Label1(*this, "Label1"), Button2(*this, "Button2"),
          notes_(notes) {
        ClientWidth = 319;
        ClientHeight = 92;
        Button1.SetCaption("O&k");
        Button1.Default = true;
        Button2.SetCaption("Can&cel");
        Button1.OnClick = [this](TComponent& s) { Note("click " + s.Name.str()); if (OnOk) OnOk(); };
        Button2.OnClick = [this](TComponent& s) {
            Note("click " + s.Name.str());
            Application().Terminate();
        };
        OnCreate = [this](TComponent&) { Note("create"); if (OnCreateExtra) OnCreateExtra(); };
        OnDestroy = [this](TComponent&) { Note("destroy"); };
    }

    TButton Button1;
    TLabel Label1;
    TButton Button2;
    std::function<void()> OnOk;
    static inline std::function<void()> OnCreateExtra;  // set by a test before CreateForm, cleared after

    void Note(const std::string& s) { notes_.push_back(s); }

private:
    std::vector<std::string>& notes_;
};

// The application and its recording backend, with the notes a TTestForm
// takes.
struct RecordingApp {
    std::vector<std::string> notes;
    TRecordingBackend* rec;
    TApplication app;
    RecordingApp() : RecordingApp(std::make_unique<TRecordingBackend>()) {}
    explicit RecordingApp(std::unique_ptr<TRecordingBackend> r) : rec(r.get()), app(std::move(r)) {}
};

}  // namespace stowix
