#pragma once
// A plugin answers the requests named "plugin:<name>|<command>".

#include <string>

#include "base/result.h"
#include "shell/events.h"
#include "shell/request.h"

namespace qv::shell {

class App;

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string name() const = 0;
  // Called once while the application is built, before the setup step.
  virtual Status initialize(App& /*app*/) { return {}; }
  // command is the part after "plugin:<name>|". Returns false for an unknown
  // command (the shell then answers "Command <full name> not found").
  virtual bool handle(const std::string& command, Request& request) = 0;
  virtual void on_run_event(App& /*app*/, const RunEvent& /*event*/) {}
};

}  // namespace qv::shell
