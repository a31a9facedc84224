#pragma once
#include <map>
#include <set>
#include <vector>

#include "platform/shortcuts.h"

namespace qv::platform {

class FakeShortcutService : public ShortcutService {
 public:
  Status unregister_all() override;
  bool is_registered(const Shortcut& shortcut) override;
  Status register_shortcut(const Shortcut& shortcut, ShortcutHandler handler) override;
  Status unregister(const Shortcut& shortcut) override;

  // Another program holds this combination from now on.
  void hold_elsewhere(const Shortcut& shortcut);
  // Plays a key press and release the way the system reports them.
  void press(const Shortcut& shortcut);
  void release(const Shortcut& shortcut);

  std::vector<Shortcut> registered() const;
  // Every register and unregister, in order: "+Control+KeyA", "-PrintScreen", "-*".
  const std::vector<std::string>& log() const { return log_; }

 private:
  std::map<Shortcut, ShortcutHandler> handlers_;
  std::set<Shortcut> elsewhere_;
  std::vector<std::string> log_;
};

}  // namespace qv::platform
