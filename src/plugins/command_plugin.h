#pragma once
// A plugin whose commands are a table: name -> handler. Unknown names are
// refused (the shell answers "Command <name> not found").

#include <functional>
#include <map>
#include <string>

#include "shell/plugin.h"
#include "shell/request.h"

namespace qv::plugins {

class CommandPlugin : public shell::Plugin {
 public:
  using Handler = std::function<void(shell::Request&)>;

  explicit CommandPlugin(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  bool handle(const std::string& command, shell::Request& request) override;

 protected:
  void on(const std::string& command, Handler handler) { commands_[command] = std::move(handler); }

 private:
  std::string name_;
  std::map<std::string, Handler> commands_;
};

// Runs work as a task on the runtime's blocking pool (inline when the request
// carries no application): plugin calls wait on D-Bus or a launched program,
// so they stall neither the delivering thread nor the fixed workers.
void run_as_task(shell::Request& request, std::function<void(shell::Request&)> work);

}  // namespace qv::plugins
