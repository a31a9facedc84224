/*
 * Builds the main tray icon at start-up: the menu from the current tray language and stored
 * shortcuts, the decoded embedded icon, the product tooltip, and menu and click handlers that
 * forward to the tray event functions. The first step that fails returns its error instead.
 */
#include "tray/main_tray.h"

#include "app/identity.h"
#include "platform/tray.h"
#include "tray/tray_commands.h"
#include "tray/tray_events.h"
#include "tray/tray_icon.h"
#include "tray/tray_state.h"

namespace qv::tray {

Status create_main_tray(shell::App& app) {
  auto menu = build_tray_menu(current_tray_language(), tray_shortcuts_copy());
  auto image = decode_tray_icon(embedded_tray_icon_png());
  if (!image.ok()) return Err{"tray icon: Failed to decode tray icon: " + image.error()};
  auto service = platform::tray_service();
  if (!service) return Err{std::string("tray icon: no tray service")};

  // The handlers hold the application weakly: the tray lives in a process-wide
  // service and must not keep the application alive.
  std::weak_ptr<shell::App> weak = app.handle();
  platform::TrayIconSpec spec;
  spec.id = kMainTrayId;
  spec.icon = std::move(image).value();
  spec.tooltip = app::kProductName;
  spec.menu = std::move(menu);
  // With false, the menu is not opened on a left click.
  spec.menu_on_left_click = false;
  spec.on_menu_event = [weak](const std::string& id) {
    if (auto a = weak.lock()) on_tray_menu_event(*a, id);
  };
  spec.on_icon_event = [weak](const platform::TrayClick& click) {
    if (auto a = weak.lock()) on_tray_icon_event(*a, click);
  };
  auto icon = service->create(std::move(spec));
  // The service's error text is returned unchanged, so start-up fails with exactly that text.
  if (!icon.ok()) return Err{std::move(icon).error()};
  return {};
}

}  // namespace qv::tray
