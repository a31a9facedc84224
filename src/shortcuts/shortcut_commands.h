#pragma once
// The core side of the global capture shortcuts and the PrintScreen key: the
// commands that (re)register them and the handlers that turn a press into an
// event for the pages.

#include <string>
#include <vector>

#include "base/result.h"
#include "shell/app.h"
#include "shell/request.h"
#include "shortcuts/shortcut_table.h"

namespace qv::shortcuts {

// Replaces every registration with the non-empty rows of config, then
// PrintScreen when it is switched on. Answers one entry per failed row.
std::vector<std::string> update_shortcuts(const shell::AppPtr& app, const HotkeyConfig& config);

// Remembers the flag and registers or removes the PrintScreen key; answers the
// registration's failure, if any.
Status set_printscreen_enabled(const shell::AppPtr& app, bool enabled);
bool printscreen_enabled();

void update_shortcuts_arm(shell::Request& request);
void set_printscreen_enabled_arm(shell::Request& request);

// Tests only: PrintScreen off.
void reset_shortcut_state_for_tests();

}  // namespace qv::shortcuts
