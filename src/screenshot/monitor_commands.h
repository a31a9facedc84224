#pragma once
// The synchronous commands of screen capture: the monitor list with and
// without scale factors, the monitor under the cursor, and the fixed answers
// about permissions, Wayland and system settings pages.

#include "base/json.h"
#include "base/result.h"
#include "shell/app.h"
#include "shell/request.h"

namespace qv::screenshot {

void get_monitors_arm(shell::Request& request);
void get_monitors_with_dpi_arm(shell::Request& request);
// The dispatcher's get_cursor_monitor: the MonitorInfo object, or the text.
Result<Json> cursor_monitor(const shell::App* app);
void get_cursor_monitor_arm(shell::Request& request);

// check_screen_permission, check_accessibility_permission,
// request_screen_permission, request_accessibility_permission: true.
void permission_granted_arm(shell::Request& request);
// check_wayland: null (no warning).
void check_wayland_arm(shell::Request& request);
// open_screen_recording_settings, open_accessibility_settings: nothing to open.
void open_settings_arm(shell::Request& request);

}  // namespace qv::screenshot
