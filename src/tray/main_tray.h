#pragma once
#include "base/result.h"
#include "shell/app.h"

namespace qv::tray {

// Creates the tray icon "main-tray" with the menu in the current language,
// the embedded icon, the tooltip and both handlers. Errors fail start-up.
Status create_main_tray(shell::App& app);

}  // namespace qv::tray
