#pragma once
// What the shell contract suite needs of a backend: build an application on
// it, run its event loop for a while, and act as the page of a window (invoke,
// listen, emit). The fake drives its in-memory pages; the GTK driver evaluates
// JavaScript in the real web views.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "shell/app.h"
#include "shell/builder.h"

namespace qv::shell::testing {

struct PageAnswer {
  bool ok = false;
  Json value;  // the reply, or the error value
};

class ShellDriver {
 public:
  virtual ~ShellDriver() = default;
  virtual std::unique_ptr<Backend> backend() = 0;
  virtual void attach(const AppPtr& app) = 0;
  // Runs the event loop on this thread until done() holds (or a guard time
  // passes, so a broken backend fails instead of hanging); returns done().
  virtual bool pump_until(const std::function<bool()>& done) = 0;
  // Waits until the window's page has loaded and its bridge is usable.
  virtual bool page_ready(const std::string& label) = 0;
  // True when the page's animation frames run (two in a row).
  virtual bool frames_run(const std::string& label) = 0;
  virtual PageAnswer invoke(const std::string& label, const std::string& command, const Json& args) = 0;
  // Starts recording the named event in the page.
  virtual void listen(const std::string& label, const std::string& event) = 0;
  // The recorded events, oldest first.
  virtual std::vector<Event> received(const std::string& label, const std::string& event) = 0;
  virtual void emit(const std::string& label, const std::string& event, const Json& payload) = 0;
  virtual void emit_to(const std::string& label, const std::string& target, const std::string& event,
                       const Json& payload) = 0;
};

std::unique_ptr<ShellDriver> make_driver();

}  // namespace qv::shell::testing
