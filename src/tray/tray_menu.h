#pragma once
// The tray menu as data: nineteen entries, the ten capture items labelled
// with their accelerator from the stored shortcut map or the built-in default.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tray.h"

namespace qv::tray {

// Shortcut key (e.g. "capture_region") to accelerator text as stored by the
// settings page (e.g. "CommandOrControl+Option+2").
using TrayShortcutMap = std::map<std::string, std::string>;

// The ten capture item ids in menu order.
const std::vector<std::string>& tray_capture_item_ids();

// The label beside an item: the stored accelerator with the command-key
// spellings shown as "Ctrl", the default when the map lacks the key, empty
// for an empty stored text or a key without a default.
std::string accelerator_text(std::string_view shortcut_key, const std::optional<TrayShortcutMap>& map);

// text + two spaces + accelerator, or the text alone.
std::string tray_menu_label(std::string_view text, std::string_view accelerator);

std::vector<platform::TrayMenuItem> build_tray_menu(std::string_view language,
                                                    const std::optional<TrayShortcutMap>& map);

}  // namespace qv::tray
