/*
 * Collects plugins, managed state and callbacks, then hands them to the backend in build and runs
 * the setup step on the app it creates.
 */
#include "shell/builder.h"

namespace qv::shell {

Builder::Builder(std::unique_ptr<Backend> backend)
    : backend_(std::move(backend)), states_(std::make_shared<StateRegistry>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::setup(SetupFn fn) {
  setup_ = std::move(fn);
  return *this;
}

Builder& Builder::on_window_event(WindowEventFn fn) {
  window_event_ = std::move(fn);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler fn) {
  invoke_ = std::move(fn);
  return *this;
}

Builder& Builder::on_trace(TraceFn fn) {
  trace_ = std::move(fn);
  return *this;
}

Result<AppPtr> Builder::build(const AppConfig& config) {
  // The plugins are moved out of the builder here, while the state and the callbacks are copied.
  Backend::Hooks hooks{states_, std::move(plugins_), window_event_, invoke_, trace_};
  auto app = backend_->create(config, std::move(hooks));
  if (!app.ok()) return app;
  if (setup_) {
    // Setup runs after the backend has created the app and its declared windows; its failure fails
    // build, although the app already exists.
    auto status = setup_(**app);
    if (!status.ok()) return Err{std::move(status).error()};
  }
  return app;
}

int Builder::run(RunEventFn on_run_event) { return backend_->run(std::move(on_run_event)); }

}  // namespace qv::shell
