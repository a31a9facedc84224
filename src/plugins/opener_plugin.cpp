// "plugin:opener|…": web links in the browser, documents and folders in
// their applications (never programs or launchers), and files revealed in the
// file manager.
#include <filesystem>

#include "command/command.h"
#include "plugins/command_plugin.h"
#include "plugins/open_target.h"
#include "plugins/plugins.h"

namespace qv::plugins {
namespace {

// Each command checks its arguments and target synchronously and rejects at the first problem;
// only a checked target reaches the Launcher, and only inside a task.
class OpenerPlugin final : public CommandPlugin {
 public:
  explicit OpenerPlugin(std::shared_ptr<Launcher> launcher) : CommandPlugin("opener"), launcher_(std::move(launcher)) {
    on("open_url", [this](shell::Request& r) { open_url(r); });
    on("open_path", [this](shell::Request& r) { open_path(r); });
    on("reveal_item_in_dir", [this](shell::Request& r) { reveal(r); });
  }

 private:
  // Opening with a chosen application is not offered: the default handler
  // is the only one.
  static bool refuse_chosen_app(shell::Request& r, const command::Args& args) {
    // Returns true once it has rejected the request, so callers must stop: either "with" has the
    // wrong type or any value at all was given.
    auto with = args.optional<std::string>("with");
    if (!with.ok()) {
      r.responder.reject(with.error());
      return true;
    }
    if (*with) {
      r.responder.reject("Opening with a chosen application is not supported");
      return true;
    }
    return false;
  }

  void open_url(shell::Request& r) {
    command::Args args(r);
    auto url = args.get<std::string>("url");
    if (!url.ok()) return r.responder.reject(url.error());
    if (refuse_chosen_app(r, args)) return;
    auto checked = checked_web_url(*url);
    if (!checked.ok()) return r.responder.reject(checked.error());
    launch(r, [launcher = launcher_, uri = *checked] { return launcher->open_uri(uri); });
  }

  void open_path(shell::Request& r) {
    command::Args args(r);
    auto path = args.get<std::string>("path");
    if (!path.ok()) return r.responder.reject(path.error());
    if (refuse_chosen_app(r, args)) return;
    auto checked = checked_document_path(*path);
    if (!checked.ok()) return r.responder.reject(checked.error());
    launch(r, [launcher = launcher_, uri = file_uri(*checked)] { return launcher->open_uri(uri); });
  }

  // {paths: [...]} or {path}.
  void reveal(shell::Request& r) {
    command::Args args(r);
    auto many = args.optional<std::vector<std::string>>("paths");
    if (!many.ok()) return r.responder.reject(many.error());
    std::vector<std::string> paths;
    // "paths" wins whenever it is given, even as an empty list, which then fails the empty check
    // below.
    if (*many) {
      paths = **many;
    } else {
      auto one = args.get<std::string>("path");
      // With neither key given, the error reported is the one for the missing "paths", not for
      // "path".
      if (!one.ok()) return r.responder.reject(args.get<std::vector<std::string>>("paths").error());
      paths.push_back(*one);
    }
    if (paths.empty()) return r.responder.reject("No path given");
    // Every path must exist and is replaced by its normalised form; one bad path rejects the whole
    // request and nothing is shown.
    for (auto& p : paths) {
      auto checked = checked_local_path(p);
      if (!checked.ok()) return r.responder.reject(checked.error());
      p = *checked;
    }
    launch(r, [launcher = launcher_, paths] { return launcher->show_items(paths); });
  }

  // Launching can wait on the session (D-Bus activation, a helper process),
  // so it runs as a task.
  static void launch(shell::Request& r, std::function<Status()> work) {
    // The task resolves with null on success and otherwise rejects with the launcher's error text.
    run_as_task(r, [work = std::move(work)](shell::Request& req) {
      auto s = work();
      if (s.ok()) req.responder.resolve(nullptr);
      else req.responder.reject(s.error());
    });
  }

  std::shared_ptr<Launcher> launcher_;
};

}  // namespace

std::unique_ptr<shell::Plugin> opener(std::shared_ptr<Launcher> launcher) {
  return std::make_unique<OpenerPlugin>(std::move(launcher));
}

}  // namespace qv::plugins
