/*
 * Builds the tray menu as a list of items. The capture items come first, in kCaptureItems order,
 * each labelled with localised text plus an accelerator taken from the shortcut map or from
 * kDefaults. The upload entry and the window, about and quit entries follow, split by separators.
 * Each capture row carries three separate keys: the menu id, the text key and the shortcut-map
 * key. For example, "capture_ocr" reads its text from "ocr_capture", and "capture_screen" reads
 * its shortcut from "capture".
 */
#include "tray/tray_menu.h"

#include "tray/tray_texts.h"

namespace qv::tray {
namespace {

struct CaptureItem {
  std::string_view id;
  std::string_view text_key;
  std::string_view shortcut_key;
};

constexpr CaptureItem kCaptureItems[] = {
    {"capture_screen", "capture_screen", "capture"},
    {"capture_region", "capture_region", "capture_region"},
    {"capture_markup", "capture_markup", "capture_markup"},
    {"capture_window", "capture_window", "capture_window"},
    {"capture_ocr", "ocr_capture", "capture_ocr"},
    {"capture_translate", "translate_capture", "capture_translate"},
    {"capture_quick", "quick_capture", "capture_quick"},
    {"capture_beautify", "capture_beautify", "capture_beautify"},
    {"capture_gif", "capture_gif", "capture_gif"},
    {"capture_scroll", "capture_scroll", "capture_scroll"},
};

struct DefaultAccelerator {
  std::string_view key;
  std::string_view accelerator;
};

// Not every shortcut key has a default. "capture_scroll" has none, so its label shows an
// accelerator only when the map holds one.
constexpr DefaultAccelerator kDefaults[] = {
    {"capture", "Ctrl+Alt+1"},         {"capture_region", "Ctrl+Alt+2"},    {"capture_window", "Ctrl+Alt+3"},
    {"capture_ocr", "Ctrl+Alt+4"},     {"capture_quick", "Ctrl+Alt+5"},     {"capture_beautify", "Ctrl+Alt+6"},
    {"capture_translate", "Ctrl+Alt+7"}, {"capture_markup", "Ctrl+Alt+9"}, {"capture_gif", "Ctrl+Shift+G"},
};

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement is not scanned again. For
  // example, "Cmd+Cmd" becomes "Ctrl+Ctrl".
  for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

platform::TrayMenuItem item(std::string id, std::string label) {
  return platform::TrayMenuItem{false, std::move(id), std::move(label)};
}
// A separator carries an empty id and label.
platform::TrayMenuItem separator() { return platform::TrayMenuItem{true, {}, {}}; }

}  // namespace

const std::vector<std::string>& tray_capture_item_ids() {
  // Built once, on the first call, from the capture table.
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> out;
    for (const auto& c : kCaptureItems) out.emplace_back(c.id);
    return out;
  }();
  return ids;
}

std::string accelerator_text(std::string_view shortcut_key, const std::optional<TrayShortcutMap>& map) {
  // An empty map counts as no map, so every key takes its default. A key present with empty text
  // yields no accelerator at all, unlike a missing key.
  if (map && !map->empty()) {
    auto it = map->find(std::string(shortcut_key));
    if (it != map->end()) {
      std::string text = it->second;
      if (text.empty()) return text;
      // The order matters: the longer spellings first.
      replace_all(text, "CmdOrCtrl", "Ctrl");
      // For example, "CommandOrControl+Option+2" becomes "Ctrl+Option+2". If "Command" ran first,
      // it would become "CtrlOrControl+Option+2". Other modifiers such as "Option" are kept as
      // written.
      replace_all(text, "CommandOrControl", "Ctrl");
      replace_all(text, "Command", "Ctrl");
      replace_all(text, "Cmd", "Ctrl");
      return text;
    }
  }
  // Reached when the map is absent, empty, or lacks the key.
  for (const auto& d : kDefaults) {
    if (d.key == shortcut_key) return std::string(d.accelerator);
  }
  return {};
}

std::string tray_menu_label(std::string_view text, std::string_view accelerator) {
  std::string label(text);
  if (!accelerator.empty()) label.append("  ").append(accelerator);
  return label;
}

std::vector<platform::TrayMenuItem> build_tray_menu(std::string_view language,
                                                    const std::optional<TrayShortcutMap>& map) {
  std::vector<platform::TrayMenuItem> menu;
  // The outer loop fixes the order, and the inner loop finds the row for each id. Both come from
  // kCaptureItems, so the order is the table's.
  for (const auto& id : tray_capture_item_ids()) {
    for (const auto& c : kCaptureItems) {
      if (c.id != id) continue;
      menu.push_back(item(id, tray_menu_label(tray_text(c.text_key, language), accelerator_text(c.shortcut_key, map))));
    }
  }
  // The entries from here on carry no accelerator. With the three separators, the menu has 19
  // entries.
  menu.push_back(item("upload_last_screenshot", tray_text("upload_last_screenshot", language)));
  menu.push_back(separator());
  menu.push_back(item("show", tray_text("open", language)));
  menu.push_back(item("preferences", tray_text("preferences", language)));
  menu.push_back(separator());
  menu.push_back(item("about", tray_text("about", language)));
  menu.push_back(item("check_updates", tray_text("check_updates", language)));
  menu.push_back(separator());
  menu.push_back(item("quit", tray_text("quit", language)));
  return menu;
}

}  // namespace qv::tray
