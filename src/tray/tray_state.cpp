#include "tray/tray_state.h"

#include <mutex>

#include "tray/tray_texts.h"

namespace qv::tray {
namespace {

struct LanguageCell {
  std::mutex mutex;
  std::optional<std::string> value;
};
struct ShortcutCell {
  std::mutex mutex;
  bool poisoned = false;
  std::optional<TrayShortcutMap> value;
};

LanguageCell& language_cell() {
  static LanguageCell cell;
  return cell;
}
ShortcutCell& shortcut_cell() {
  static ShortcutCell cell;
  return cell;
}

}  // namespace

std::string current_tray_language() {
  auto& cell = language_cell();
  std::lock_guard lock(cell.mutex);
  return cell.value ? normalize_tray_language(*cell.value) : "en";
}

void store_tray_language(std::string_view code) {
  auto& cell = language_cell();
  std::lock_guard lock(cell.mutex);
  cell.value = normalize_tray_language(code);
}

std::optional<TrayShortcutMap> tray_shortcuts_copy() {
  auto& cell = shortcut_cell();
  std::lock_guard lock(cell.mutex);
  if (cell.poisoned) return std::nullopt;  // labels fall back to the defaults
  return cell.value;
}

Status replace_tray_shortcuts(TrayShortcutMap map) {
  auto& cell = shortcut_cell();
  std::lock_guard lock(cell.mutex);
  if (cell.poisoned) return Err{std::string(kPoisonedLock)};
  cell.value = std::move(map);
  return {};
}

void reset_tray_state_for_tests() {
  {
    std::lock_guard lock(language_cell().mutex);
    language_cell().value.reset();
  }
  std::lock_guard lock(shortcut_cell().mutex);
  shortcut_cell().value.reset();
  shortcut_cell().poisoned = false;
}

void poison_tray_shortcuts_for_tests() {
  std::lock_guard lock(shortcut_cell().mutex);
  shortcut_cell().poisoned = true;
}

}  // namespace qv::tray
