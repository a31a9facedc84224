#pragma once
// The application on GTK 3 + WebKitGTK 4.1. The thread that builds it is the
// main thread: it owns every GTK object and runs the GLib main loop.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "shell/app.h"
#include "shell/backend_app.h"
#include "shell/builder.h"
#include "shell/gtk/uri_scheme.h"
#include "shell/gtk/warm_windows.h"
#include "shell/thread_pool_runtime.h"

namespace qv::shell::gtk {

class GtkShellWindow;

struct GtkShellOptions {
  bool automation = false;
  std::vector<std::string> argv;  // for the restart
};

class GtkApp final : public BackendApp {
 public:
  GtkApp(const AppConfig& config, Backend::Hooks hooks, GtkShellOptions options);
  ~GtkApp() override;

  static GtkApp& of(App& app);

  Result<WindowPtr> create_window(const WindowOptions& options) override;
  WindowPtr get_window(const std::string& label) override;
  std::vector<std::string> window_labels() override;
  bool is_main_thread() const override { return std::this_thread::get_id() == main_thread_; }
  TaskRuntime& runtime() override { return runtime_; }
  ResourceStore& resources() override { return resources_; }
  void allow_asset_dir(const std::filesystem::path& dir) override { resources_.allow_dir(dir); }
  std::filesystem::path web_data_dir() const override { return data_dir_; }

  int run(RunEventFn handler);

  // For tests and benchmarks: run the loop until done() holds or the guard
  // time passes; evaluate an async JavaScript function body in a window's page
  // (the callback runs on the main thread with the JSON of its result).
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds guard = std::chrono::seconds(20));
  void evaluate(const std::string& label, const std::string& body, std::function<void(Result<Json>)> done);
  bool page_loaded(const std::string& label);

  // Window side (main thread).
  WebKitWebContext* context() const { return context_; }
  bool automation() const { return options_.automation; }
  bool transparency_available() override;
  const std::string& version() const { return version_; }
  void route_request(Request& request) const { router_.route(request); }
  void forget_window(const std::string& label);
  // Posts work to the main loop without waiting (in order).
  void post(std::function<void()> work) override;
  // A view for a new browsing context that the automation session asks for.
  WebKitWebView* automation_view();
  // Keeps windows of this hidden kind loaded ahead of use (warm_windows.h).
  // Any thread; the first spare is made after `first_delay`.
  void keep_windows_warm(const WindowOptions& kind, std::chrono::milliseconds first_delay);
  // Main thread: spares of this kind ready to be taken now (for checks).
  size_t ready_spares(const WindowOptions& kind) const;
  // Main thread: a hidden window of this kind without a label, in the page
  // process of `related` when given, or null.
  std::shared_ptr<GtkShellWindow> make_spare(const WindowOptions& kind, WebKitWebView* related);

 private:
  void deliver_to_pages(const Event& event, const std::string* target) override;
  void loop_ended() override;
  [[noreturn]] void end_process(int32_t code) override;
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data);
  std::shared_ptr<GtkApp> self() { return std::static_pointer_cast<GtkApp>(shared_from_this()); }
  std::shared_ptr<GtkShellWindow> find(const std::string& label);
  [[noreturn]] void restart();
  void flush_events();

  GtkShellOptions options_;
  std::string version_;
  std::string product_name_;
  std::filesystem::path data_dir_;
  ThreadPoolRuntime runtime_;
  SchemeResources resources_;
  WebKitWebContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  const std::thread::id main_thread_;
  int automation_windows_ = 0;

  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<GtkShellWindow>> windows_;
  // Main thread only.
  std::vector<std::unique_ptr<WarmWindows>> warm_;
  // Events to pages, delivered in order on the main thread.
  std::vector<std::pair<std::string, std::string>> pending_scripts_;  // label, script
  bool flush_scheduled_ = false;
};

}  // namespace qv::shell::gtk
