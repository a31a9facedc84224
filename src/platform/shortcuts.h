#pragma once
// System-wide key grabs: a combination of modifiers and one physical key,
// reported to a handler on press and release. On X11 the keys are grabbed on
// the root window; the fake backend records registrations, plays key presses
// and can act as another program that holds a combination.
//
// Every call must be made on the main (event-loop) thread; handlers are called
// there too.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qv::platform {

// Physical keys by their W3C `code` names.
enum class Key : uint8_t {
  KeyA, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM,
  KeyN, KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Minus, Equal, BracketLeft, BracketRight, Backslash, Semicolon, Quote, Backquote, Comma, Period, Slash,
  Space, Tab, Enter, Escape, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  ArrowUp, ArrowDown, ArrowLeft, ArrowRight, PrintScreen,
};

std::string_view key_code_name(Key key);

enum Modifier : uint8_t { kAlt = 1, kControl = 2, kShift = 4, kSuper = 8 };

struct Shortcut {
  uint8_t modifiers = 0;  // Modifier bits
  Key key = Key::KeyA;
  bool operator==(const Shortcut&) const = default;
  auto operator<=>(const Shortcut&) const = default;
};

// "Control+Alt+KeyA"-style text for errors and logs.
std::string describe_shortcut(const Shortcut& shortcut);

enum class KeyState { Pressed, Released };
using ShortcutHandler = std::function<void(KeyState)>;

class ShortcutService {
 public:
  virtual ~ShortcutService() = default;
  // Releases every combination this process holds and forgets the handlers.
  virtual Status unregister_all() = 0;
  virtual bool is_registered(const Shortcut& shortcut) = 0;
  // Grabs the combination. A combination already held, by this process or by
  // another program, is refused with an error text and nothing is kept.
  virtual Status register_shortcut(const Shortcut& shortcut, ShortcutHandler handler) = 0;
  virtual Status unregister(const Shortcut& shortcut) = 0;
};

// The process's shortcut service, chosen where the application is wired (or
// by a test); nullptr when there is none.
std::shared_ptr<ShortcutService> shortcut_service();
void set_shortcut_service(std::shared_ptr<ShortcutService> service);

}  // namespace qv::platform
