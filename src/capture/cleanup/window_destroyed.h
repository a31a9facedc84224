#pragma once
// When the window that owns a quick-markup session is destroyed, nothing else
// will end that session: cancel it and clean it up.

#include <string>

#include "shell/app.h"

namespace qv::capture {

// Started by the window-event handler after an overlay or the quick-markup
// window was destroyed; it polls, so it runs on the blocking pool.
void cleanup_after_window_destroyed(shell::AppPtr app, std::string label);

}  // namespace qv::capture
