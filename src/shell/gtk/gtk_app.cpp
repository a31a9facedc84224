/*
 * Implements the GTK application: it owns the WebKit web context, the label-keyed map of open
 * windows, the pools of hidden spare windows, and the GLib main loop. Work from other threads
 * reaches the main thread through post, which queues one idle source per job so jobs run in the
 * order they were posted. Events to pages become scripts that are queued under mutex_ for each
 * target label and flushed in one posted batch. run delivers Ready and then runs the loop until
 * loop_ended quits it; the exit code then decides between returning and re-executing the program.
 */
#include "shell/gtk/gtk_app.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/start_executable.h"
#include "shell/gtk/bridge_script.h"
#include "shell/gtk/gtk_window.h"
#include "shell/gtk/web_context.h"
#include "shell/window_label.h"

namespace qv::shell::gtk {
namespace {

// Runs the job once and removes the source; free_posted deletes the heap function when the source
// is destroyed, whether or not the job ran.
gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}
void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// Spares are made again this long after one was taken: by then the taken
// window has painted, and the user is busy with it.
constexpr guint kRefillAfterUse = 700;

// Compact JSON with non-ASCII kept; invalid UTF-8 is replaced instead of throwing.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Returns null when the window cannot be created.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer app) {
  return static_cast<GtkApp*>(app)->automation_view();
}

}  // namespace

// WebDriver started a session: name ourselves and hand it views on request.
void GtkApp::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* app = static_cast<GtkApp*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app->product_name_.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // A version of "1.4" gives 1, 4, 0; any part that fails to parse stays 0.
  std::sscanf(app->version_.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, guint64(major), guint64(minor), guint64(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), app);
}

GtkApp::GtkApp(const AppConfig& config, Backend::Hooks hooks, GtkShellOptions options)
    : BackendApp(hooks),
      options_(std::move(options)),
      version_(config.version),
      product_name_(config.product_name),
      data_dir_(gtk::web_data_dir(config.identifier)),
      main_thread_(std::this_thread::get_id()) {
  context_ = create_web_context(config.identifier);
  register_app_scheme(context_, &resources_);
  if (options_.automation) {
    std::fputs("quorvane: automation is on (QUORVANE_AUTOMATION=1): WebDriver may drive every window\n", stderr);
    trace("automation-enabled", "QUORVANE_AUTOMATION=1");
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
}

// The order is: stop the task runtime, drop the spares, destroy the native windows, then release
// the loop and the context.
GtkApp::~GtkApp() {
  runtime_.shutdown();
  warm_.clear();
  for (auto& [_, w] : windows_) w->destroy_native();
  if (loop_) g_main_loop_unref(loop_);
  if (context_) g_object_unref(context_);
}

GtkApp& GtkApp::of(App& app) { return dynamic_cast<GtkApp&>(app); }

// --- windows -----------------------------------------------------------------

Result<WindowPtr> GtkApp::create_window(const WindowOptions& options) {
  // The label and URL are checked before the hop to the main thread, so bad input fails on the
  // caller's thread.
  if (auto s = check_window_label(options.label); !s.ok()) return Err{std::move(s).error()};
  auto url = page_url(options.url);
  if (!url) return Err{"Window pages must be pages of the application (got \"" + options.url + "\")"};
  auto made = run_on_main<Result<WindowPtr>>([&]() -> Result<WindowPtr> {
    {
      std::lock_guard lock(mutex_);
      // The duplicate check holds the lock only briefly; the lock is not held while the window is
      // built.
      if (windows_.count(options.label)) return Err{window_label_taken(options.label)};
    }
    WarmWindows* warm = nullptr;
    // When several pools match, the last one wins, because the loop does not break.
    for (auto& w : warm_)
      if (w->of_kind(options)) warm = w.get();
    // take may yield null when no spare is ready; a fresh window is then built.
    std::shared_ptr<GtkShellWindow> window = warm ? warm->take(options) : nullptr;
    if (!window) {
      auto built = GtkShellWindow::create(self(), options, *url, options_.automation);
      if (!built.ok()) return Err{std::move(built).error()};
      window = *built;
    }
    size_t open_of_kind = 0;
    {
      std::lock_guard lock(mutex_);
      windows_.emplace(options.label, window);
      // Counts the open windows of the pool's kind, including the one just added.
      if (warm)
        for (const auto& [_, w] : windows_) open_of_kind += warm->of_kind(w->options()) ? 1 : 0;
    }
    if (warm) {
      warm->note_open(open_of_kind);
      warm->schedule_refill(kRefillAfterUse);
    }
    return WindowPtr(window);
  });
  if (!made.ok()) return Err{std::move(made).error()};
  return std::move(*made);
}

void GtkApp::keep_windows_warm(const WindowOptions& kind, std::chrono::milliseconds first_delay) {
  // Spares are hidden windows, so visible kinds are ignored.
  if (kind.visible) return;  // a spare must stay out of sight
  WindowOptions k = kind;
  // Posted because warm_ is touched only on the main thread.
  post([this, k, first_delay] {
    warm_.push_back(std::make_unique<WarmWindows>(*this, k));
    warm_.back()->schedule_refill(guint(first_delay.count()));
  });
}

size_t GtkApp::ready_spares(const WindowOptions& kind) const {
  // The first matching pool answers; 0 when no pool matches.
  for (const auto& w : warm_)
    if (w->of_kind(kind)) return w->ready();
  return 0;
}

std::shared_ptr<GtkShellWindow> GtkApp::make_spare(const WindowOptions& kind, WebKitWebView* related) {
  auto url = page_url(kind.url);
  // Null when the kind's URL is not an application page or the loop has ended.
  if (!url || loop_gone()) return nullptr;
  WindowOptions o = kind;
  o.label.clear();
  // Out of the way until taken: nothing on the desktop looks like a window
  // of the kind (its size and place come with the request).
  o.size = {1, 1};
  o.position = LogicalPosition{0, 0};
  auto made = GtkShellWindow::create(self(), o, *url, options_.automation, related);
  if (!made.ok()) return nullptr;
  return *made;
}

bool GtkApp::transparency_available() {
  auto composited = run_on_main<bool>([] {
    GdkScreen* screen = gdk_screen_get_default();
    return screen && gdk_screen_is_composited(screen);
  });
  // False if the main-thread call fails or the default screen is missing or not composited.
  return composited.ok() && *composited;
}

WebKitWebView* GtkApp::automation_view() {
  WindowOptions options;
  // Labels run automation-1, automation-2 and so on.
  options.label = "automation-" + std::to_string(++automation_windows_);
  options.title = product_name_;
  options.url = "about:blank";
  auto window = create_window(options);
  if (!window.ok()) return nullptr;
  return std::static_pointer_cast<GtkShellWindow>(*window)->view();
}

std::shared_ptr<GtkShellWindow> GtkApp::find(const std::string& label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

WindowPtr GtkApp::get_window(const std::string& label) { return find(label); }

std::vector<std::string> GtkApp::window_labels() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [label, _] : windows_) out.push_back(label);
  return out;
}

// last_window_gone runs outside the lock, and only when this erase left the map empty.
void GtkApp::forget_window(const std::string& label) {
  bool last;
  {
    std::lock_guard lock(mutex_);
    windows_.erase(label);
    last = windows_.empty();
  }
  if (last) last_window_gone();
}

// --- events ------------------------------------------------------------------

void GtkApp::deliver_to_pages(const Event& event, const std::string* target) {
  // One script is built and shared by every target; a null target means every open window.
  std::string script = dispatch_script(event.name, dump(event.payload), event.source);
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [label, _] : windows_) {
      if (target && label != *target) continue;
      pending_scripts_.emplace_back(label, script);
    }
    // A single flush covers any number of events queued before it runs; flush_events clears the
    // flag under the same lock, so events arriving after its swap schedule a new flush.
    if (!pending_scripts_.empty() && !flush_scheduled_) schedule = flush_scheduled_ = true;
  }
  if (schedule) post([this] { flush_events(); });
}

void GtkApp::flush_events() {
  std::vector<std::pair<std::string, std::string>> scripts;
  {
    std::lock_guard lock(mutex_);
    scripts.swap(pending_scripts_);
    flush_scheduled_ = false;
  }
  for (const auto& [label, script] : scripts)
    if (auto w = find(label)) w->evaluate_script(script);
}

// --- main thread -------------------------------------------------------------

void GtkApp::post(std::function<void()> work) {
  // An idle source, never g_main_context_invoke: that one runs the work at
  // once when called on the main thread, which would reorder it.
  GSource* source = g_idle_source_new();
  // Raised from the idle default to G_PRIORITY_DEFAULT, so posted work is not held behind
  // higher-priority sources such as redraws.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_posted, new std::function<void()>(std::move(work)), free_posted);
  g_source_attach(source, nullptr);
  // After attaching, the main context holds its own reference.
  g_source_unref(source);
}

bool GtkApp::pump_until(const std::function<bool()>& done, std::chrono::milliseconds guard) {
  auto deadline = std::chrono::steady_clock::now() + guard;
  // A ticking source keeps the blocking iteration from sleeping past the guard.
  guint tick = g_timeout_add(10, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && !loop_gone() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  // False on timeout or when the loop has gone.
  return done();
}

void GtkApp::evaluate(const std::string& label, const std::string& body, std::function<void(Result<Json>)> done) {
  auto window = find(label);
  // When the window or view is missing, done runs synchronously with an error.
  if (!window || !window->view()) return done(Err{std::string("window not found")});
  // Ownership passes to the completion callback, which wraps it in a unique_ptr so it is freed on
  // every path.
  auto* callback = new std::function<void(Result<Json>)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      window->view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(Result<Json>)>> cb(static_cast<std::function<void(Result<Json>)>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
          std::string message = error ? error->message : "evaluation failed";
          if (error) g_error_free(error);
          return (*cb)(Err{message});
        }
        Json out = nullptr;
        // undefined becomes null; JSON that does not parse yields a discarded value, which is also
        // reported as null.
        if (!jsc_value_is_undefined(value)) {
          char* json = jsc_value_to_json(value, 0);
          if (json) out = Json::parse(json, nullptr, false);
          g_free(json);
        }
        g_object_unref(value);
        (*cb)(out.is_discarded() ? Json(nullptr) : out);
      },
      callback);
}

bool GtkApp::page_loaded(const std::string& label) {
  auto w = find(label);
  return w && w->loaded();
}

// --- run events and exit -----------------------------------------------------

int GtkApp::run(RunEventFn handler) {
  set_run_event_handler(std::move(handler));
  RunEvent ready{RunEvent::Kind::Ready};
  deliver_run_event(ready);
  // The Ready handler may already have ended the loop; in that case no loop is created.
  if (!loop_gone()) {
    loop_ = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop_);
  }
  int32_t code = exit_code().value_or(0);
  // With the restart code, restart replaces the process and does not return.
  if (code == kRestartExitCode) restart();
  return code;
}

void GtkApp::loop_ended() {
  std::map<std::string, std::shared_ptr<GtkShellWindow>> windows;
  {
    std::lock_guard lock(mutex_);
    // The windows are swapped out under the lock and destroyed outside it.
    windows.swap(windows_);
  }
  for (auto& [_, w] : windows) w->destroy_native();
  if (loop_ && g_main_loop_is_running(loop_)) g_main_loop_quit(loop_);
}

void GtkApp::end_process(int32_t code) {
  if (code == kRestartExitCode) restart();
  std::fflush(nullptr);
  std::exit(code);
}

void GtkApp::restart() {
  std::fflush(nullptr);
  std::vector<char*> argv;
  // These pointers point into options_.argv, which stays alive through execv.
  for (auto& a : options_.argv) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The path named at start, not /proc/self/exe: after an update that link
  // still names the replaced program.
  if (!options_.argv.empty() && !start_executable().empty()) execv(start_executable().c_str(), argv.data());
  std::fprintf(stderr, "quorvane: restart failed: %s\n", std::strerror(errno));
  std::exit(1);
}

}  // namespace qv::shell::gtk
