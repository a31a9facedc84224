// "plugin:autostart|enable / disable / is_enabled": start at login through an
// XDG autostart entry.
#include "plugins/autostart_entry.h"
#include "plugins/command_plugin.h"
#include "plugins/plugins.h"

namespace qv::plugins {
namespace {

// Handles the "autostart" commands with one AutostartEntry built at construction; an empty
// directory or executable option falls back to the default folder or the running program.
class AutostartPlugin final : public CommandPlugin {
 public:
  explicit AutostartPlugin(AutostartOptions o)
      : CommandPlugin("autostart"),
        entry_(o.directory.empty() ? default_autostart_dir() : std::filesystem::path(o.directory), o.app_name,
               o.executable.empty() ? current_executable() : o.executable, o.args) {
    on("enable", [this](shell::Request& r) { answer(r, entry_.enable()); });
    on("disable", [this](shell::Request& r) { answer(r, entry_.disable()); });
    // Resolves with the boolean, or rejects with the read error text.
    on("is_enabled", [this](shell::Request& r) {
      auto on = entry_.is_enabled();
      if (on.ok()) r.responder.resolve(*on);
      else r.responder.reject(on.error());
    });
  }

 private:
  // Success resolves with null; failure rejects with the error text.
  static void answer(shell::Request& r, const Status& s) {
    if (s.ok()) r.responder.resolve(nullptr);
    else r.responder.reject(s.error());
  }
  AutostartEntry entry_;
};

}  // namespace

std::unique_ptr<shell::Plugin> autostart(AutostartOptions options) {
  return std::make_unique<AutostartPlugin>(std::move(options));
}

}  // namespace qv::plugins
