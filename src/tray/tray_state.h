#pragma once
// The tray's two process-wide values: the menu language and the shortcut map
// whose accelerators label the capture items. Neither is persisted; the main
// page pushes both at every start. Each has its own lock; no path holds both.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "tray/tray_menu.h"

namespace qv::tray {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

// The stored language passed through normalisation, "en" when none is stored.
std::string current_tray_language();
void store_tray_language(std::string_view code);

// A copy of the stored map (none when nothing was stored).
std::optional<TrayShortcutMap> tray_shortcuts_copy();
// Replaces the stored map whole; fails only on a poisoned lock.
Status replace_tray_shortcuts(TrayShortcutMap map);

// Forgets both values and clears the poison marks (tests).
void reset_tray_state_for_tests();
// Marks the shortcut map's lock as left by a failed holder (tests).
void poison_tray_shortcuts_for_tests();

}  // namespace qv::tray
