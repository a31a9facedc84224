/*
 * Implements the backend machinery both backends share: blocking calls onto the main thread, exit
 * requests passed through plugins and the run-event handler, and the end of the loop. A caller off
 * the main thread registers a Waiter, posts the work and sleeps until either the posted closure or
 * mark_loop_gone settles it. mutex_ guards the waiter list, the gone flag, the exit code and the
 * run-event handler. An exit goes from request_exit or last_window_gone through
 * handle_exit_request to finish, which delivers Exit, marks the loop gone and then calls
 * loop_ended.
 */
#include "shell/backend_app.h"

#include <atomic>
#include <cstdlib>

namespace qv::shell {
namespace {
constexpr const char* kLoopGone = "the event loop is no longer running";
}

// The answer channel of one blocking call onto the main thread.
struct BackendApp::Waiter {
  // Waiting moves to exactly one of Done or Dropped, because set ignores every later change, so
  // whichever of the posted work and mark_loop_gone comes first decides the caller's result.
  enum class State { Waiting, Done, Dropped };
  std::mutex mutex;
  std::condition_variable cv;
  State state = State::Waiting;
  void set(State s) {
    {
      std::lock_guard lock(mutex);
      if (state != State::Waiting) return;
      state = s;
    }
    cv.notify_all();
  }
  bool waiting() {
    std::lock_guard lock(mutex);
    return state == State::Waiting;
  }
};

BackendApp::BackendApp(Backend::Hooks& hooks)
    : router_(std::move(hooks.plugins), std::move(hooks.invoke)),
      states_(hooks.states ? hooks.states : std::make_shared<StateRegistry>()),
      window_event_(std::move(hooks.window_event)),
      trace_(std::move(hooks.trace)) {}

Status BackendApp::initialize(const AppConfig& config) {
  for (const auto& plugin : router_.plugins())
    if (auto s = plugin->initialize(*this); !s.ok()) return s;
  for (const auto& options : config.windows) {
    auto w = create_window(options);
    if (!w.ok()) return Err{std::move(w).error()};
  }
  return {};
}

void BackendApp::window_event(const std::string& label, const WindowEvent& event) {
  if (window_event_) window_event_(*this, label, event);
}

void BackendApp::trace(const std::string& event, const std::string& detail) const {
  if (trace_) trace_(event, detail);
}

Status BackendApp::run_on_main_thread(std::function<void()> work) {
  if (is_main_thread()) {
    try {
      work();
    } catch (...) {
      // A throwing closure gets the same kMainThreadGone error as a loop that is gone.
      return Err{std::string(kMainThreadGone)};
    }
    return {};
  }
  auto waiter = std::make_shared<Waiter>();
  {
    std::lock_guard lock(mutex_);
    // The check and the registration happen under the lock that mark_loop_gone takes, so a waiter
    // is either refused here or is in waiters_ when the loop is marked gone, and is then dropped
    // rather than left waiting.
    if (gone_) return Err{std::string(kMainThreadGone)};
    waiters_.push_back(waiter);
  }
  post([waiter, work = std::move(work)] {
    // When mark_loop_gone has already dropped this waiter, the work is skipped, so it never runs
    // after its caller was told it failed.
    if (!waiter->waiting()) return;
    auto state = Waiter::State::Done;
    try {
      work();
    } catch (...) {
      state = Waiter::State::Dropped;
    }
    waiter->set(state);
  });
  {
    std::unique_lock lock(waiter->mutex);
    // The predicate also covers set having run before this thread started waiting.
    waiter->cv.wait(lock, [&] { return waiter->state != Waiter::State::Waiting; });
  }
  {
    std::lock_guard lock(mutex_);
    waiters_.remove(waiter);
  }
  // The state no longer changes once it has left Waiting, so reading it here needs no lock.
  if (waiter->state == Waiter::State::Done) return {};
  return Err{std::string(kMainThreadGone)};
}

Status BackendApp::request_exit(int32_t code) {
  // This only refuses once the loop is gone; the queued request is checked again in
  // handle_exit_request when it runs on the loop.
  if (loop_gone()) return Err{std::string(kLoopGone)};
  post([this, code] { handle_exit_request(code); });
  return {};
}

void BackendApp::last_window_gone() {
  if (!loop_gone()) post([this] { handle_exit_request(std::nullopt); });
}

void BackendApp::set_run_event_handler(RunEventFn handler) {
  std::lock_guard lock(mutex_);
  run_event_ = std::move(handler);
}

void BackendApp::deliver_run_event(RunEvent& event) {
  RunEventFn handler;
  {
    std::lock_guard lock(mutex_);
    // The handler is copied under the lock and called outside it, so it can be replaced from
    // another thread and may itself call members that take mutex_.
    handler = run_event_;
  }
  // Plugins see each run event before the application's handler does.
  for (const auto& plugin : router_.plugins()) plugin->on_run_event(*this, event);
  if (handler) handler(*this, event);
}

void BackendApp::handle_exit_request(std::optional<int32_t> code) {
  if (loop_gone()) return;
  auto held = std::make_shared<std::atomic<bool>>(false);
  // The flag is read right after delivery, so only a prevent_exit call made during delivery holds
  // the exit.
  RunEvent event{RunEvent::Kind::ExitRequested, code, [held] { held->store(true); }};
  deliver_run_event(event);
  // A request from the shell itself carries no code and finishes with 0.
  if (!held->load()) finish(code.value_or(0));
}

void BackendApp::finish(int32_t code) {
  RunEvent exit{RunEvent::Kind::Exit, code};
  deliver_run_event(exit);
  mark_loop_gone(code);
  loop_ended();
}

void BackendApp::mark_loop_gone(std::optional<int32_t> code) {
  std::list<std::shared_ptr<Waiter>> waiters;
  {
    std::lock_guard lock(mutex_);
    gone_ = true;
    // Without a code, an exit code stored earlier stays.
    if (code) exit_code_ = code;
    // The waiters are swapped out under the lock and dropped after it is released, so no Waiter
    // mutex is taken while mutex_ is held.
    waiters.swap(waiters_);
  }
  for (auto& w : waiters) w->set(Waiter::State::Dropped);
}

void BackendApp::exit_now(int32_t code) {
  mark_loop_gone(code);
  // Off the main thread only the gone mark is made before the process ends; loop_ended runs on the
  // main thread only.
  if (is_main_thread()) loop_ended();
  end_process(code);
  std::abort();  // end_process does not return
}

bool BackendApp::loop_gone() const {
  std::lock_guard lock(mutex_);
  return gone_;
}

std::optional<int32_t> BackendApp::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

}  // namespace qv::shell
