#pragma once
// The window picker's commands: the window list and a window's thumbnail. Both
// run their X work on a capture worker outside any session and wait for it, so
// they are blocking-pool arms.

#include "base/clock.h"
#include "shell/app.h"
#include "shell/request.h"

namespace qv::screenshot {

// The clock the worker waits run on: a managed Clock when the application
// has one (tests manage a manual clock), else the system's.
Clock& command_clock(const shell::App& app);

void get_windows_arm(shell::Request& request);
void get_window_thumbnail_arm(shell::Request& request);

}  // namespace qv::screenshot
