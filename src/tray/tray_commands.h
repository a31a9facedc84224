#pragma once
// Keeping the tray menu in step with the page's language and shortcuts.

#include <optional>
#include <string>

#include "base/result.h"
#include "command/json_read.h"
#include "shell/request.h"
#include "tray/tray_menu.h"

namespace qv::command {
// A JSON object whose members are all text.
template <>
struct JsonReader<tray::TrayShortcutMap> {
  static Result<tray::TrayShortcutMap> read(const Json& v);
};
}  // namespace qv::command

namespace qv::tray {

inline constexpr const char* kMainTrayId = "main-tray";

// Stores the language when given, then replaces the menu of "main-tray".
Status rebuild_tray_menu(const std::optional<std::string>& language);

void update_tray_language_arm(shell::Request& request);
void update_tray_shortcuts_arm(shell::Request& request);

}  // namespace qv::tray
