#pragma once
// Assembles the application: plugins, managed state, the setup step, the
// window-event and run-event callbacks and the command handler, then hands the
// main thread to the backend's event loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/app.h"
#include "shell/plugin.h"
#include "shell/request.h"

namespace qv::shell {

using SetupFn = std::function<Status(App&)>;
using WindowEventFn = std::function<void(App&, const std::string& label, const WindowEvent&)>;
using RunEventFn = std::function<void(App&, const RunEvent&)>;
// A line for the support trace: what the shell refused or recovered from.
using TraceFn = std::function<void(const std::string& event, const std::string& detail)>;

struct AppConfig {
  std::string product_name = "Quorvane";
  std::string identifier = "app.quorvane";
  std::string version = "1.26.2";
  std::vector<WindowOptions> windows;  // created (hidden or shown) at build
};

class Backend;

class Builder {
 public:
  explicit Builder(std::unique_ptr<Backend> backend);
  ~Builder();
  Builder(Builder&&) noexcept;

  Builder& plugin(std::unique_ptr<Plugin> plugin);
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    states_->manage<T>(std::move(value));
    return *this;
  }
  Builder& setup(SetupFn fn);
  Builder& on_window_event(WindowEventFn fn);
  Builder& invoke_handler(InvokeHandler fn);
  Builder& on_trace(TraceFn fn);

  // Builds the application: plugins initialised, declared windows created, the
  // setup step run. A failing setup step fails the build.
  Result<AppPtr> build(const AppConfig& config);

  // Runs the event loop on the calling (main) thread until the application
  // exits, and returns the exit code. For the restart code the GTK backend
  // re-executes the process instead of returning.
  int run(RunEventFn on_run_event);

 private:
  std::unique_ptr<Backend> backend_;
  std::shared_ptr<StateRegistry> states_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  SetupFn setup_;
  WindowEventFn window_event_;
  InvokeHandler invoke_;
  TraceFn trace_;
};

// What a backend provides to the builder.
class Backend {
 public:
  struct Hooks {
    std::shared_ptr<StateRegistry> states;
    std::vector<std::unique_ptr<Plugin>> plugins;
    WindowEventFn window_event;
    InvokeHandler invoke;
    TraceFn trace;
  };
  virtual ~Backend() = default;
  virtual Result<AppPtr> create(const AppConfig& config, Hooks hooks) = 0;
  virtual int run(RunEventFn on_run_event) = 0;
};

}  // namespace qv::shell
