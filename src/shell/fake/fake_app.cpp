/*
 * Runs the test shell's application: windows kept by label, a main-thread queue drained by pump,
 * pump_until and run, and entry points that route invokes as a page would send them. One mutex
 * guards the app's state. Methods copy what they need under it and call windows, pages, closures
 * and window_event only after releasing it, because those calls can come back into the app and the
 * mutex is not recursive. After loop_ended, run_one takes no more work.
 */
#include "shell/fake/fake_app.h"

#include <atomic>
#include <exception>

#include "shell/bridge_payload.h"
#include "shell/window_label.h"

namespace qv::shell::fake {

std::shared_ptr<Responder::Sink> make_call_sink(std::shared_ptr<FakeCall> call);

FakeApp::FakeApp(const AppConfig& /*config*/, Backend::Hooks hooks)
    : BackendApp(hooks), main_thread_(std::this_thread::get_id()) {}

// The destructor body runs before any member is destroyed, so the runtime stops while the queue,
// windows and resources still exist.
FakeApp::~FakeApp() { runtime_.shutdown(); }

// Throws std::bad_cast when app is not a FakeApp.
FakeApp& FakeApp::of(App& app) { return dynamic_cast<FakeApp&>(app); }

// The taken-label test and the insertion share one lock, so two threads cannot both create the
// same label. self() needs the app to be owned by a shared_ptr.
Result<WindowPtr> FakeApp::create_window(const WindowOptions& options) {
  if (auto s = check_window_label(options.label); !s.ok()) return Err{std::move(s).error()};
  FakeWindowPtr window;
  {
    std::lock_guard lock(mutex_);
    if (windows_.count(options.label)) return Err{window_label_taken(options.label)};
    // Native ids come from a counter, so no id is reused within an app.
    window = std::make_shared<FakeWindow>(self(), options, next_native_id_++, default_scale_);
    windows_.emplace(options.label, window);
  }
  // Runs outside the lock because focus_window takes the mutex itself and sends focus events.
  if (options.visible && options.focus && options.focusable) focus_window(options.label);
  return WindowPtr(window);
}

WindowPtr FakeApp::get_window(const std::string& label) { return window(label); }

FakeWindowPtr FakeApp::window(const std::string& label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

FakePagePtr FakeApp::page(const std::string& label) {
  auto w = window(label);
  return w ? w->page_ptr() : nullptr;
}

std::vector<std::string> FakeApp::window_labels() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [label, _] : windows_) out.push_back(label);
  return out;
}

// A null target reaches every window's page; otherwise only the page whose label matches gets the
// event.
void FakeApp::deliver_to_pages(const Event& event, const std::string* target) {
  std::vector<FakePagePtr> pages;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [label, w] : windows_)
      if (!target || label == *target) pages.push_back(w->page_ptr());
  }
  for (auto& p : pages) p->deliver(event);
}

std::shared_ptr<FakeCall> FakeApp::invoke_as(const std::string& label, const std::string& command, Json args) {
  auto call = std::make_shared<FakeCall>();
  Request request;
  request.command = command;
  // A null args is sent as an empty object; any other value passes as given.
  request.args = args.is_null() ? Json::object() : std::move(args);
  request.window_label = label;
  request.app = shared_from_this();
  request.responder = Responder(make_call_sink(call));
  router_.route(request);
  return call;
}

std::shared_ptr<FakeCall> FakeApp::invoke_text_as(const std::string& label, const std::string& command,
                                                  std::string text) {
  auto call = std::make_shared<FakeCall>();
  Request request;
  request.command = command;
  request.window_label = label;
  request.app = shared_from_this();
  request.responder = Responder(make_call_sink(call));
  // When admission fails the call is rejected with its error and the request is never routed.
  if (auto admitted = admit_invoke_args(std::move(text), request); !admitted.ok()) {
    request.responder.reject(Json(admitted.error()));
    return call;
  }
  router_.route(request);
  return call;
}

// --- main thread -----------------------------------------------------------

void FakeApp::set_main_thread() {
  std::lock_guard lock(mutex_);
  main_thread_ = std::this_thread::get_id();
}

bool FakeApp::is_main_thread() const {
  std::lock_guard lock(mutex_);
  return main_thread_ == std::this_thread::get_id();
}

// Work posted after the loop ended is queued, but run_one never takes it.
void FakeApp::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  posted_.notify_all();
}

// The lock is held on entry and again on return but released while the work runs. The closure is
// destroyed before relocking, so whatever it captured is released unlocked too.
bool FakeApp::run_one(std::unique_lock<std::mutex>& lock) {
  if (queue_.empty() || ended_) return false;
  auto work = std::move(queue_.front());
  queue_.pop_front();
  lock.unlock();
  work();
  work = nullptr;
  lock.lock();
  return true;
}

// Counts closures posted by closures that ran: if A posts B, pump runs both and returns 2.
std::size_t FakeApp::pump() {
  set_main_thread();
  std::size_t ran = 0;
  std::unique_lock lock(mutex_);
  while (run_one(lock)) ++ran;
  return ran;
}

// done() is tested without the lock since it may call into the app. Between rounds a 5 ms wait
// means that state changed by runtime threads without a post is still noticed.
bool FakeApp::pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  set_main_thread();
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    while (run_one(lock)) {
    }
    lock.unlock();
    if (done()) return true;
    lock.lock();
    if (ended_ || std::chrono::steady_clock::now() >= deadline) break;
    posted_.wait_for(lock, std::chrono::milliseconds(5));
  }
  lock.unlock();
  return done();
}

int FakeApp::run(RunEventFn handler) {
  set_run_event_handler(std::move(handler));
  set_main_thread();
  RunEvent ready{RunEvent::Kind::Ready};
  deliver_run_event(ready);
  std::unique_lock lock(mutex_);
  for (;;) {
    posted_.wait(lock, [&] { return ended_ || !queue_.empty(); });
    if (ended_) break;
    run_one(lock);
  }
  lock.unlock();
  // Returns 0 when no exit code was set.
  return exit_code().value_or(0);
}

// As the real loop's end: its windows go without window events.
void FakeApp::loop_ended() {
  // Windows are only marked destroyed, with no window events and no last_window_gone. The dropped
  // closures are destroyed outside the lock when this returns.
  std::deque<std::function<void()>> dropped;
  std::map<std::string, FakeWindowPtr> windows;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    dropped.swap(queue_);
    windows.swap(windows_);
  }
  posted_.notify_all();
  for (auto& [_, w] : windows) w->mark_destroyed();
}

void FakeApp::end_loop() {
  mark_loop_gone(std::nullopt);
  loop_ended();
}

void FakeApp::end_process(int32_t code) {
  // The real process is gone here; the test's loop ends with it.
  loop_ended();
  // Thrown so that a test can catch the exit instead of the process ending.
  throw ExitNow{code};
}

bool FakeApp::restart_requested() const { return exit_code() == kRestartExitCode; }

// Existing windows get the new scale without any event; windows created later start at it.
void FakeApp::set_default_scale_factor(double scale) {
  std::vector<FakeWindowPtr> windows;
  {
    std::lock_guard lock(mutex_);
    default_scale_ = scale;
    for (auto& [_, w] : windows_) windows.push_back(w);
  }
  for (auto& w : windows) w->set_scale(scale);
}

// --- windows -----------------------------------------------------------------

void FakeApp::focus_window(const std::string& label) {
  // The others are unfocused first, so Focused(false) events come before Focused(true). An unknown
  // label unfocuses every window.
  std::vector<FakeWindowPtr> others;
  FakeWindowPtr target;
  {
    std::lock_guard lock(mutex_);
    for (auto& [l, w] : windows_) {
      if (l == label)
        target = w;
      else
        others.push_back(w);
    }
  }
  for (auto& w : others) w->set_focused(false);
  if (target) target->set_focused(true);
}

// The window is destroyed only if no handler called prevent_close before window_event returned.
void FakeApp::close_window(const std::string& label) {
  auto prevented = std::make_shared<std::atomic<bool>>(false);
  WindowEvent event{WindowEvent::Kind::CloseRequested};
  event.prevent_close = [prevented] { prevented->store(true); };
  window_event(label, event);
  if (!prevented->load()) destroy_window(label);
}

// last_window_gone runs before the last window is marked dead and before its Destroyed event is
// sent.
void FakeApp::destroy_window(const std::string& label) {
  FakeWindowPtr window;
  bool last = false;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    window = it->second;
    windows_.erase(it);
    last = windows_.empty();
  }
  if (last) last_window_gone();
  window->mark_destroyed();
  window_event(label, WindowEvent{WindowEvent::Kind::Destroyed});
}

// --- resources ---------------------------------------------------------------

void FakeApp::allow_asset_dir(const std::filesystem::path& dir) {
  std::lock_guard lock(mutex_);
  asset_dirs_.push_back(dir);
}

std::vector<std::filesystem::path> FakeApp::asset_dirs() const {
  std::lock_guard lock(mutex_);
  return asset_dirs_;
}

void FakeApp::Resources::put(const std::string& path, std::shared_ptr<const std::vector<uint8_t>> bytes,
                             const std::string& /*content_type*/) {
  std::lock_guard lock(mutex);
  items[path] = std::move(bytes);
}

void FakeApp::Resources::remove(const std::string& path) {
  std::lock_guard lock(mutex);
  items.erase(path);
}

std::optional<std::vector<uint8_t>> FakeApp::resource(const std::string& path) const {
  std::lock_guard lock(resources_.mutex);
  auto it = resources_.items.find(path);
  // A path stored with a null byte pointer reads as absent.
  if (it == resources_.items.end() || !it->second) return std::nullopt;
  return *it->second;
}

}  // namespace qv::shell::fake
