#pragma once
// The in-process shell for tests: no display, no threads of its own besides the
// async runtime. Window operations and event delivery run at once on the
// calling thread; closures posted to the main thread wait until the thread
// that runs the loop (run() or pump()) takes them.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/app.h"
#include "shell/backend_app.h"
#include "shell/builder.h"
#include "shell/fake/fake_page.h"
#include "shell/fake/fake_window.h"
#include "shell/thread_pool_runtime.h"

namespace qv::shell::fake {

// Thrown by FakeApp::exit_now, which cannot end the test process.
struct ExitNow {
  int32_t code;
};

class FakeApp final : public BackendApp {
 public:
  FakeApp(const AppConfig& config, Backend::Hooks hooks);
  ~FakeApp() override;

  // The fake behind an application built with make_fake_backend().
  static FakeApp& of(App& app);
  static FakeApp& of(const AppPtr& app) { return of(*app); }

  // App.
  Result<WindowPtr> create_window(const WindowOptions& options) override;
  WindowPtr get_window(const std::string& label) override;
  std::vector<std::string> window_labels() override;
  bool is_main_thread() const override;
  TaskRuntime& runtime() override { return runtime_; }
  ResourceStore& resources() override { return resources_; }
  void allow_asset_dir(const std::filesystem::path& dir) override;
  std::vector<std::filesystem::path> asset_dirs() const;
  std::filesystem::path web_data_dir() const override { return web_data_dir_; }

  // Test side.
  FakeWindowPtr window(const std::string& label);
  FakePagePtr page(const std::string& label);
  // A request from a sender that is no window's own webview when label is "".
  std::shared_ptr<FakeCall> invoke_as(const std::string& label, const std::string& command, Json args);
  // As a real page sends it: argument text, admitted as the GTK shell does.
  std::shared_ptr<FakeCall> invoke_text_as(const std::string& label, const std::string& command, std::string text);
  // Makes the calling thread the main thread and runs what was posted to it
  // (closures and exit requests) until the queue is empty. Returns how many
  // items ran.
  std::size_t pump();
  // Pumps until done() holds; gives up after the timeout (a guard against a
  // hanging test, not a measurement) and returns done().
  bool pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // As if the event loop had ended: queued and later main-thread work fails.
  void end_loop();
  bool restart_requested() const;
  void set_default_scale_factor(double scale);
  void set_web_data_dir(std::filesystem::path dir) { web_data_dir_ = std::move(dir); }
  // Bytes put into the resource store, by path.
  std::optional<std::vector<uint8_t>> resource(const std::string& path) const;

  // Backend and window side.
  int run(RunEventFn handler);
  void focus_window(const std::string& label);
  void close_window(const std::string& label);
  void destroy_window(const std::string& label);

 private:
  void deliver_to_pages(const Event& event, const std::string* target) override;
  void post(std::function<void()> work) override;
  void loop_ended() override;
  [[noreturn]] void end_process(int32_t code) override;
  class Resources final : public ResourceStore {
   public:
    void put(const std::string& path, std::shared_ptr<const std::vector<uint8_t>> bytes,
             const std::string& content_type) override;
    void remove(const std::string& path) override;
    mutable std::mutex mutex;
    std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> items;
  };

  std::shared_ptr<FakeApp> self() { return std::static_pointer_cast<FakeApp>(shared_from_this()); }
  bool run_one(std::unique_lock<std::mutex>& lock);
  void set_main_thread();

  ThreadPoolRuntime runtime_;
  Resources resources_;
  std::filesystem::path web_data_dir_;

  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::map<std::string, FakeWindowPtr> windows_;
  std::deque<std::function<void()>> queue_;
  bool ended_ = false;
  std::thread::id main_thread_;
  uint64_t next_native_id_ = 0x1a00001;
  double default_scale_ = 1.0;
  std::vector<std::filesystem::path> asset_dirs_;
};

}  // namespace qv::shell::fake
