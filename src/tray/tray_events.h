#pragma once
// What a tray menu choice or an icon click does: window operations on "main",
// events to the main page, or the exit request. Captures are only announced;
// the main page runs them.

#include <optional>
#include <string>

#include "platform/tray.h"
#include "shell/app.h"

namespace qv::tray {

// "tray-capture-<action>" for the ten capture items, none otherwise.
std::optional<std::string> tray_item_event_name(const std::string& item_id);

void on_tray_menu_event(shell::App& app, const std::string& item_id);
void on_tray_icon_event(shell::App& app, const platform::TrayClick& click);

}  // namespace qv::tray
