/*
 * Turns shortcuts into text and holds the process's shortcut service behind a mutex. key_code_name
 * indexes a name table laid out in the Key enum's order, and describe_shortcut builds its text
 * from those names.
 */
#include <array>
#include <mutex>

#include "platform/shortcuts.h"

namespace qv::platform {
namespace {
std::mutex g_mutex;
std::shared_ptr<ShortcutService> g_service;

// The names must stay in exactly the enum's order, since a Key's numeric value is its index here.
constexpr std::array<std::string_view, 75> kNames = {
    "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI", "KeyJ", "KeyK", "KeyL", "KeyM",
    "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Minus", "Equal", "BracketLeft", "BracketRight", "Backslash", "Semicolon", "Quote", "Backquote", "Comma",
    "Period", "Slash",
    "Space", "Tab", "Enter", "Escape", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PrintScreen",
};
// Stops the build when the table and the enum differ in length; two swapped names would still
// pass.
static_assert(kNames.size() == static_cast<size_t>(Key::PrintScreen) + 1);
}  // namespace

std::string_view key_code_name(Key key) { return kNames[static_cast<size_t>(key)]; }

std::string describe_shortcut(const Shortcut& shortcut) {
  std::string out;
  // Modifiers always come out in this fixed order, whatever order the bits have: modifiers 3 (Alt
  // and Control) with KeyA give "Control+Alt+KeyA". Bits outside these four are ignored.
  for (auto [bit, name] : {std::pair{kSuper, "Super"}, {kControl, "Control"}, {kAlt, "Alt"}, {kShift, "Shift"}}) {
    if (shortcut.modifiers & bit) out.append(name).append("+");
  }
  out.append(key_code_name(shortcut.key));
  return out;
}

// Returns a copy of the pointer, so the caller keeps the service alive even if it is replaced
// meanwhile.
std::shared_ptr<ShortcutService> shortcut_service() {
  std::lock_guard lock(g_mutex);
  return g_service;
}

void set_shortcut_service(std::shared_ptr<ShortcutService> service) {
  std::lock_guard lock(g_mutex);
  g_service = std::move(service);
}

}  // namespace qv::platform
