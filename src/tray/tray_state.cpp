/*
 * Keeps the tray language and the shortcut map in two process-wide cells, each guarded by its own
 * PoisonableMutex. Every function locks only the cell it touches. On a poisoned lock, reads fall
 * back to "en" or to no map, and a language write is silently dropped. A shortcut write instead
 * reports kPoisonedLock.
 */
#include "tray/tray_state.h"

#include "base/poisonable_mutex.h"

#include <memory>
#include <stdexcept>

#include "tray/tray_texts.h"

namespace qv::tray {
namespace {

struct LanguageCell {
  PoisonableMutex mutex;
  std::optional<std::string> value;
};
struct ShortcutCell {
  PoisonableMutex mutex;
  std::optional<TrayShortcutMap> value;
};

struct Cells {
  // Holding each cell through a pointer lets reset_tray_state_for_tests replace it whole, mutex
  // included.
  std::unique_ptr<LanguageCell> language = std::make_unique<LanguageCell>();
  std::unique_ptr<ShortcutCell> shortcuts = std::make_unique<ShortcutCell>();
};

Cells& cells() {
  static Cells c;
  return c;
}
LanguageCell& language_cell() { return *cells().language; }
ShortcutCell& shortcut_cell() { return *cells().shortcuts; }

}  // namespace

std::string current_tray_language() {
  auto& cell = language_cell();
  auto guard = cell.mutex.lock();
  if (guard.was_poisoned() || !cell.value) return "en";
  // A stored value has already been normalised, so this yields the same code.
  return normalize_tray_language(*cell.value);
}

void store_tray_language(std::string_view code) {
  auto& cell = language_cell();
  auto guard = cell.mutex.lock();
  if (guard.was_poisoned()) return;  // never reported: the texts stay English
  cell.value = normalize_tray_language(code);
}

std::optional<TrayShortcutMap> tray_shortcuts_copy() {
  auto& cell = shortcut_cell();
  auto guard = cell.mutex.lock();
  if (guard.was_poisoned()) return std::nullopt;  // labels fall back to the defaults
  // The copy lets callers build the menu after the lock is released.
  return cell.value;
}

Status replace_tray_shortcuts(TrayShortcutMap map) {
  auto& cell = shortcut_cell();
  auto guard = cell.mutex.lock();
  if (guard.was_poisoned()) return Err{std::string(kPoisonedLock)};
  cell.value = std::move(map);
  return {};
}

void reset_tray_state_for_tests() {
  // A poisoned mutex stays poisoned: start over with fresh cells.
  cells().language = std::make_unique<LanguageCell>();
  cells().shortcuts = std::make_unique<ShortcutCell>();
}

void poison_tray_shortcuts_for_tests() {
  try {
    // The exception leaves the guard's scope while it is in flight; the lock's poisoning relies on
    // that. It is caught here so nothing escapes to the test.
    auto guard = shortcut_cell().mutex.lock();
    throw std::runtime_error("a holder failed");
  } catch (const std::runtime_error&) {
  }
}

}  // namespace qv::tray
