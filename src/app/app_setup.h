#pragma once
// Assembling the application on a shell builder: managed state in its fixed
// order, the setup step, the window-event handler and the dispatcher. run()
// uses it with the GTK backend, tests with the fake one.

#include "base/result.h"
#include "shell/app.h"
#include "shell/builder.h"

namespace qv::app {

// The configuration with the one declared window, "main".
shell::AppConfig app_config();

// GifRecorderInner, ScrollCaptureInner, PinState, TranslationPopupState,
// CaptureCoordinator, CloseToTrayState, in this order.
void register_managed_states(shell::Builder& builder);

// The tray first (its failure fails start-up), then the start-minimized read
// (which creates the local data folder).
Status setup_app(shell::App& app);

// States, then setup_app, on_window_event and invoke_handler.
void assemble(shell::Builder& builder);

}  // namespace qv::app
