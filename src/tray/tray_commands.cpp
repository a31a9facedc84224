/*
 * Turns page requests into tray menu rebuilds. Each arm reads its argument and updates the shared
 * tray state. It then rebuilds the "main-tray" menu from the stored language and shortcut copy,
 * and answers the request with null on success or with the error text.
 */
#include "tray/tray_commands.h"

#include "command/command.h"
#include "platform/tray.h"
#include "tray/tray_state.h"

namespace qv::command {

// A non-object, or any member whose value is not a string, fails the whole read, so a partial map
// is never returned.
Result<tray::TrayShortcutMap> JsonReader<tray::TrayShortcutMap>::read(const Json& v) {
  if (!v.is_object()) return Err{invalid_type(v, "a map")};
  tray::TrayShortcutMap map;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!it.value().is_string()) return Err{invalid_type(it.value(), "a string")};
    map[it.key()] = it.value().get<std::string>();
  }
  return map;
}

}  // namespace qv::command

namespace qv::tray {

Status rebuild_tray_menu(const std::optional<std::string>& language) {
  if (language) store_tray_language(*language);
  const std::string lang = current_tray_language();
  auto service = platform::tray_service();
  // A missing tray service and a missing icon both end in the same "not found" error.
  auto icon = service ? service->find(kMainTrayId) : nullptr;
  if (!icon) return Err{std::string("Tray icon not found")};
  auto menu = build_tray_menu(lang, tray_shortcuts_copy());
  // The menu is built from a copy of the shortcuts, so the state lock is not held while the
  // platform menu is replaced.
  if (auto s = icon->set_menu(menu); !s.ok()) return Err{"Failed to set tray menu: " + s.error()};
  return {};
}

namespace {
void answer(shell::Request& request, const Status& status) {
  if (status.ok()) {
    request.responder.resolve(nullptr);
  } else {
    request.responder.reject(Json(status.error()));
  }
}
}  // namespace

void update_tray_language_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(language, args.get<std::string>("language"));
  answer(request, rebuild_tray_menu(language));
}

void update_tray_shortcuts_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(shortcuts, args.get<TrayShortcutMap>("shortcuts"));
  // The map is stored before the rebuild. If storing fails, the old menu stays, and the error is
  // the answer. Passing nullopt keeps whatever language is stored.
  if (auto s = replace_tray_shortcuts(std::move(shortcuts)); !s.ok()) return answer(request, s);
  answer(request, rebuild_tray_menu(std::nullopt));
}

}  // namespace qv::tray
