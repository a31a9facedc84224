// "plugin:notification|…": desktop notifications. Linux asks no permission,
// so the permission queries answer granted.
#include "command/command.h"
#include "plugins/command_plugin.h"
#include "plugins/plugins.h"

namespace qv::plugins {
namespace {

// Answers three commands: the two permission queries resolve at once with fixed values, and only
// notify reaches the Notifier.
class NotificationPlugin final : public CommandPlugin {
 public:
  explicit NotificationPlugin(std::shared_ptr<Notifier> notifier)
      : CommandPlugin("notification"), notifier_(std::move(notifier)) {
    on("is_permission_granted", [](shell::Request& r) { r.responder.resolve(true); });
    on("request_permission", [](shell::Request& r) { r.responder.resolve("granted"); });
    on("notify", [this](shell::Request& r) { notify(r); });
  }

 private:
  void notify(shell::Request& r) {
    // Arguments are checked here, before any task starts: a missing or non-string title, or a body
    // of the wrong type, rejects the request at once.
    command::Args args(r);
    auto title = args.get<std::string>("title");
    if (!title.ok()) return r.responder.reject(title.error());
    auto body = args.optional<std::string>("body");
    if (!body.ok()) return r.responder.reject(body.error());
    // The task holds its own shared_ptr to the notifier and its own title and body strings, so it
    // needs nothing from this plugin object; an absent body is sent as an empty string.
    run_as_task(r, [notifier = notifier_, title = *title, body = body->value_or("")](shell::Request& req) {
      auto sent = notifier->notify(title, body);
      if (sent.ok()) req.responder.resolve(nullptr);
      else req.responder.reject(sent.error());
    });
  }

  std::shared_ptr<Notifier> notifier_;
};

}  // namespace

std::unique_ptr<shell::Plugin> notification(std::shared_ptr<Notifier> notifier) {
  return std::make_unique<NotificationPlugin>(std::move(notifier));
}

}  // namespace qv::plugins
