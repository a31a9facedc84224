/*
 * Sends a command name to the handler registered with on(), and runs plugin work either inline or
 * on the runtime's blocking pool.
 */
#include "plugins/command_plugin.h"

#include "shell/app.h"

namespace qv::plugins {

bool CommandPlugin::handle(const std::string& command, shell::Request& request) {
  auto it = commands_.find(command);
  // A name that is not registered returns false and calls nothing.
  if (it == commands_.end()) return false;
  it->second(request);
  return true;
}

void run_as_task(shell::Request& request, std::function<void(shell::Request&)> work) {
  if (!request.app) {
    work(request);
    return;
  }
  request.app->runtime().spawn_blocking([request, work = std::move(work)]() mutable { work(request); });
}

}  // namespace qv::plugins
