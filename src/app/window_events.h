#pragma once
// The one window-event handler of the application and the second-launch
// hand-over.

#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/events.h"

namespace qv::app {

// The clean-up task started when an overlay or quick-markup window is
// destroyed; the capture module installs it. Until then nothing runs.
using WindowDestroyedCleanup = void (*)(shell::AppPtr app, std::string label);
void set_window_destroyed_cleanup(WindowDestroyedCleanup task);

// Sent to the main page when a close request hid its window.
inline constexpr const char* kMainCloseRequestedEvent = "close-requested";

void on_window_event(shell::App& app, const std::string& label, const shell::WindowEvent& event);

// Arguments and working directory of the second launch are ignored.
void on_second_instance(shell::App& app, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace qv::app
