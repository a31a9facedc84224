#pragma once
// The running application as the core sees it: windows by label, events,
// managed state, the main thread, the async runtime and the exit request.
// Both backends (GTK/WebKitGTK and the in-process fake) implement it.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/events.h"
#include "shell/state_registry.h"
#include "shell/task_runtime.h"
#include "shell/window.h"

namespace qv::shell {

inline constexpr const char* kMainThreadGone = "Main thread operation did not complete";

// Binary resources served by our URI scheme next to the embedded pages, so
// large data (captured images) need not cross the JSON bridge.
class ResourceStore {
 public:
  virtual ~ResourceStore() = default;
  // Serves bytes at app://localhost/<path> until removed.
  virtual void put(const std::string& path, std::shared_ptr<const std::vector<uint8_t>> bytes,
                   const std::string& content_type) = 0;
  virtual void remove(const std::string& path) = 0;
};

class App : public std::enable_shared_from_this<App> {
 public:
  virtual ~App() = default;

  // Windows. create_window fails when the label is taken.
  virtual Result<WindowPtr> create_window(const WindowOptions& options) = 0;
  virtual WindowPtr get_window(const std::string& label) = 0;  // nullptr when none
  virtual std::vector<std::string> window_labels() = 0;

  // Events: core to all pages, core to one window, and core listeners that hear
  // events emitted by pages (and by the core itself).
  virtual void emit(const std::string& event, const Json& payload) = 0;
  virtual void emit_to(const std::string& label, const std::string& event, const Json& payload) = 0;
  virtual ListenerId listen(const std::string& event, EventHandler handler) = 0;
  virtual ListenerId once(const std::string& event, EventHandler handler) = 0;
  virtual void unlisten(ListenerId id) = 0;

  // Posts a closure to the event loop and blocks until it has run. On the main
  // thread it runs inline. Fails with kMainThreadGone when the loop is gone.
  virtual Status run_on_main_thread(std::function<void()> work) = 0;
  virtual bool is_main_thread() const = 0;

  template <class T>
  Result<T> run_on_main(std::function<T()> work) {
    std::optional<T> out;
    auto status = run_on_main_thread([&] { out.emplace(work()); });
    if (!status.ok()) return Err{std::move(status).error()};
    if (!out) return Err{std::string(kMainThreadGone)};
    return std::move(*out);
  }

  // Whether transparent windows show what lies behind them (a compositor
  // runs); without one their transparent parts are drawn black.
  virtual bool transparency_available() { return true; }

  virtual TaskRuntime& runtime() = 0;
  virtual ResourceStore& resources() = 0;
  // The asset scope: pages may read regular files below dir (links
  // resolved, nothing outside) at app://localhost/asset/<percent-encoded
  // absolute path>, the URL the pages' client builds for a file.
  virtual void allow_asset_dir(const std::filesystem::path& /*dir*/) {}

  // Posts an exit request with this code to the event loop; it passes through
  // the run-event handler, which may hold it. Fails when the loop is gone.
  virtual Status request_exit(int32_t code) = 0;
  // Ends the process with this code after the shell's own clean-up, without
  // asking the run-event handler.
  [[noreturn]] virtual void exit_now(int32_t code) = 0;

  // The per-user folder that holds the web views' local storage and IndexedDB.
  virtual std::filesystem::path web_data_dir() const = 0;

  template <class T>
  std::shared_ptr<T> state() const {
    return states().get<T>();
  }
  virtual const StateRegistry& states() const = 0;

  std::shared_ptr<App> handle() { return shared_from_this(); }
};

using AppPtr = std::shared_ptr<App>;

}  // namespace qv::shell
