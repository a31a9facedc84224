#pragma once
// Routes one page request: names "plugin:<name>|<command>" go to the plugin of
// that name, every other name to the application's command handler. A request
// that nobody takes is answered "Command <name> not found". Nothing thrown by a
// handler escapes: an unanswered request is then rejected with the failure.

#include <memory>
#include <string>
#include <vector>

#include "shell/plugin.h"
#include "shell/request.h"

namespace qv::shell {

std::string command_not_found(const std::string& name);

class RequestRouter {
 public:
  RequestRouter(std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler handler);

  void route(Request& request) const;

  const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }

 private:
  bool route_plugin(Request& request) const;

  std::vector<std::unique_ptr<Plugin>> plugins_;
  InvokeHandler handler_;
};

}  // namespace qv::shell
