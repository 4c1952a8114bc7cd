// presetup: the self-extracting setup stub. Its payload follows the program
// image in its own file; see payload_layout.h.

#include "platform/vcl/application.h"
#include "platform/vcl/create_backend.h"
#include "stub/form1.h"
#include "stub/pictures.h"
#include "stub/signal_close.h"
#include "stub/stub_state.h"

int main() {
    // The state outlives the application, whose window refers to it.
    TStubState state = TStubState::ForThisProgram();
    TApplication app(WithCloseSignals(CreateBackend()));
    InstallCloseSignals();
    app.SetTitle("PreSetup");
    app.Icon = MainIcon();
    app.CreateForm<TForm1>(state);
    app.Run();
    // ~TApplication destroys the window, which runs FormDestroy.
    return 0;
}
