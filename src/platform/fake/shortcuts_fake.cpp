/*
 * Keeps registrations in a map from shortcut to handler and refuses both repeats and combinations
 * marked as held by another program. Each successful change is logged as "+name", "-name" or "-*"
 * for tests to compare. press and release call the registered handler with the key state and
 * ignore shortcuts that are not registered.
 */
#include "platform/fake/shortcuts_fake.h"

namespace qv::platform {

Status FakeShortcutService::unregister_all() {
  handlers_.clear();
  log_.push_back("-*");
  return {};
}

bool FakeShortcutService::is_registered(const Shortcut& shortcut) { return handlers_.count(shortcut) > 0; }

Status FakeShortcutService::register_shortcut(const Shortcut& shortcut, ShortcutHandler handler) {
  // The repeat check comes before the held-elsewhere check, so a shortcut that is both registered
  // and held reports "already registered".
  if (handlers_.count(shortcut)) return Err{"HotKey already registered: " + describe_shortcut(shortcut)};
  if (elsewhere_.count(shortcut)) {
    return Err{"the key combination " + describe_shortcut(shortcut) + " is taken by another program"};
  }
  handlers_[shortcut] = std::move(handler);
  log_.push_back("+" + describe_shortcut(shortcut));
  return {};
}

Status FakeShortcutService::unregister(const Shortcut& shortcut) {
  // erase returns 0 for an absent shortcut; that becomes an error and leaves the log untouched.
  if (!handlers_.erase(shortcut)) return Err{"HotKey not registered: " + describe_shortcut(shortcut)};
  log_.push_back("-" + describe_shortcut(shortcut));
  return {};
}

void FakeShortcutService::hold_elsewhere(const Shortcut& shortcut) { elsewhere_.insert(shortcut); }

void FakeShortcutService::press(const Shortcut& shortcut) {
  // A copy: the handler may change the registrations.
  if (auto it = handlers_.find(shortcut); it != handlers_.end()) ShortcutHandler(it->second)(KeyState::Pressed);
}

void FakeShortcutService::release(const Shortcut& shortcut) {
  if (auto it = handlers_.find(shortcut); it != handlers_.end()) ShortcutHandler(it->second)(KeyState::Released);
}

// Listed in the map's key order, not in registration order.
std::vector<Shortcut> FakeShortcutService::registered() const {
  std::vector<Shortcut> out;
  for (const auto& [s, _] : handlers_) out.push_back(s);
  return out;
}

}  // namespace qv::platform
