// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// presetup: the self-extracting setup stub. Its payload follows the program
// image in its own file; see payload_layout.h. Without options it shows its
// dialog; stub_options.h lists the others.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/dos_path.h"
#include "platform/dos/open_file_facts.h"
#include "platform/rtl/console_text.h"
#include "platform/rtl/release_info.h"
#include "platform/vcl/application.h"
#include "platform/vcl/create_backend.h"
#include "platform/vcl/unattended_backend.h"
#include "platform/win/console.h"
#include "platform/win/module.h"
#include "stub/exit_status.h"
#include "stub/form1.h"
#include "payload/payload_extract.h"
#include "payload/payload_licence.h"
#include "payload/payload_report.h"
#include "stub/pictures.h"
#include "stub/signal_close.h"
#include "stub/stub_options.h"
#include "stub/stub_state.h"

namespace stowix {

namespace {
std::string ProgramName(const char* argv0) {
    std::string p = argv0 != nullptr && *argv0 != '\0' ? argv0 : "presetup";
    const auto slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The dialog, or the unattended run; returns the exit status.
// arguments: the program's own, for a start of itself as an administrator.
int RunSetup(const std::string& program, const TStubOptions& o, const std::vector<std::string>& arguments) {
    // The state outlives the application, whose window refers to it.
    TStubState state = TStubState::ForThisProgram();
    state.OwnArguments = arguments;
    state.Keep = o.Keep;
    state.NoExec = o.NoExec;
    if (!o.Target.empty()) {
        // Checked before the dialog, so that a folder unfit for the run is
        // named at once; it is made when the run gets there.
        std::string dir = o.Target;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        if (dir[0] != '/' && dir[0] != '\\' && !(dir.size() > 1 && dir[1] == ':'))
            dir = state.CallerDirectory + "/" + dir;
        if (const std::string problem = payload::PrepareTargetFolder(dir, false); !problem.empty()) {
            std::fprintf(stderr, "%s: --target %s\n", program.c_str(), problem.c_str());
            return exit_status::Error;
        }
        state.Target = dir;
    }
    // A licence is accepted before anything is made: shown by the dialog, or
    // taken as read with --accept; an unattended run has nobody to ask.
    // (Read only when it is to be asked for: it costs a pass over the file.)
    const payload::Licence licence =
        o.Accept ? payload::Licence{} : payload::SealedLicence(DosToHostPath(state.ModuleFileName));
    if (!licence.Text.empty() && o.Yes) {
        std::fprintf(stderr, "%s: this installer carries a licence: add --accept to accept it (run without --yes to "
                             "read it first)\n", program.c_str());
        return exit_status::Usage;
    }
    state.SetupArguments = o.SetupArguments;
    // The pause lets a person read "Starting Setup." in the dialog; an
    // unattended run has nobody to read it.
    if (o.Yes) state.SkipPause = true;
    if (!o.TmpDir.empty()) {
        // A host path of any length, checked here and taken as it is. One
        // separator at the end is not asked of the host (Windows' stat
        // refuses it), unless it is the root.
        std::string probe = o.TmpDir;
        const bool root = probe.size() == 1 || (probe.size() == 3 && probe[1] == ':');
        if (!root && (probe.back() == '/' || probe.back() == '\\')) probe.pop_back();
        TOpenFileFacts facts;
        const bool there = FactsOfPath(probe, facts);
        if (!there || !facts.Folder) {
            std::fprintf(stderr, "%s: --tmpdir %s: %s\n", program.c_str(), o.TmpDir.c_str(),
                         there ? "not a directory" : "no such directory");
            return exit_status::Usage;
        }
        state.TmpDir = o.TmpDir;
    }
    bool inputEnded = false;
    {
        TApplication app(WithCloseSignals(o.Yes ? CreateUnattendedBackend({2, program, o.Quiet}) : CreateBackend()));
        app.SetTitle("PreSetup");
        app.Icon = MainIcon();
        // Declined: the cancel status. A close signal meanwhile ends the
        // program as signals do; nothing has been made yet.
        if (licence.Text.empty() || app.ShowLicence(licence.Title + " - Licence", licence.Text)) {
            // A start of itself as an administrator does not ask again.
            if (!licence.Text.empty()) state.OwnArguments.insert(state.OwnArguments.begin(), "--accept");
            InstallCloseSignals();
            app.CreateForm<TForm1>(state);
            app.Run();
        }
        inputEnded = app.Backend().InputEnded();
        // ~TApplication destroys the window, which runs FormDestroy.
    }
    // The window never showed; the file is likely cut short.
    if (!state.PayloadUnreadable.empty())
        std::fprintf(stderr, "%s: %s: cannot read the program's own file: %s (it needs read permission, not only "
                             "execute)\n",
                     program.c_str(), DosToHostPath(state.ModuleFileName).c_str(), state.PayloadUnreadable.c_str());
    else if (!state.PayloadProblem.empty())
        std::fprintf(stderr, "%s: %s: nothing to install: %s (download it again)\n", program.c_str(),
                     DosToHostPath(state.ModuleFileName).c_str(), state.PayloadProblem.c_str());
    if (o.NoExec && state.HasRunFolder() && state.ExitStatus == exit_status::Ok) {
        // The path alone on standard output, for a script to take.
        std::printf("%s\n", state.RunFolder.HostPath().c_str());
        std::fflush(stdout);
    } else if ((o.Keep || !o.Target.empty()) && state.HasRunFolder() && !o.Quiet) {
        std::fprintf(stderr, "%s: the files are kept in %s\n", program.c_str(), state.RunFolder.HostPath().c_str());
    }
    if (state.Launched) return state.ExitStatus >= 0 ? state.ExitStatus : exit_status::Error;
    if (const int sig = DeliveredCloseSignal(); sig != 0) return exit_status::OfSignal(sig);
    if (state.ExitStatus == exit_status::Cancelled && inputEnded)
        std::fprintf(stderr, "%s: standard input ended before an answer; use --yes%s to install without the dialog\n",
                     program.c_str(), licence.Text.empty() ? "" : " --accept");
    return state.ExitStatus;
}
}  // namespace

}  // namespace stowix

using namespace stowix;

int main(int argc, char** argv) {
    // Windows: the console of the caller, or a message box at the end.
    const TConsoleOutput console("PreSetup");
    // The arguments as typed, in UTF-8 (on Windows from the wide command line).
    const std::string program = ProgramName(ProgramArgumentZero(argc, argv).c_str());
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    const TParsedOptions parsed = ParseStubOptions(arguments);
    if (!parsed.Error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), parsed.Error.c_str());
        return exit_status::Usage;
    }
    const TStubOptions& o = parsed.Options;
    if (o.Action == TStubAction::Help) {
        std::fputs(StubHelpText(program).c_str(), stdout);
        return exit_status::Ok;
    }
    if (o.Action == TStubAction::Version) {
        std::printf("%s (stowix) %s\n", program.c_str(), stowix::release::VersionText().c_str());
        return exit_status::Ok;
    }
    if (o.Action == TStubAction::Licenses) {
        std::fputs(stowix::release::kNotices, stdout);
        return exit_status::Ok;
    }
    // Everything below reads the payload from the program's own file, whose
    // path may be of any length.
    const std::string dosSelf = ModuleFilePath();
    if (dosSelf.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), ModuleFileProblem().c_str());
        return exit_status::Error;
    }
    const std::string self = DosToHostPath(dosSelf);
    switch (o.Action) {
        case TStubAction::List: return payload::ListPayload(self, stdout, stderr);
        case TStubAction::Check: return payload::CheckPayload(self, stdout, stderr);
        case TStubAction::Info: return payload::InfoPayload(self, stdout, stderr);
        case TStubAction::Extract:
            // The files the licence covers: not without accepting it.
            if (!o.Accept && !payload::SealedLicence(self).Text.empty()) {
                std::fprintf(stderr, "%s: this installer carries a licence: add --accept to accept it (run it "
                                     "without options to read it first)\n", program.c_str());
                return exit_status::Usage;
            }
            return payload::ExtractPayload(self, o.ExtractDir, stdout, stderr, program);
        default: return RunSetup(program, o, arguments);
    }
}
