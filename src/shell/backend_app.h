#pragma once
// What both backends share below their native parts: the builder's hooks,
// plugin start-up, blocking calls onto the main thread, exit requests, the end
// of the loop and the exit after the last window. A backend supplies the
// queue onto its loop and what ending means natively.

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/builder.h"
#include "shell/event_routing_app.h"
#include "shell/request_router.h"

namespace qv::shell {

class BackendApp : public EventRoutingApp {
 public:
  Status run_on_main_thread(std::function<void()> work) final;
  Status request_exit(int32_t code) final;
  [[noreturn]] void exit_now(int32_t code) final;
  const StateRegistry& states() const final { return *states_; }

  Status initialize(const AppConfig& config);
  void window_event(const std::string& label, const WindowEvent& event);
  void trace(const std::string& event, const std::string& detail) const;
  void set_run_event_handler(RunEventFn handler);
  bool loop_gone() const;
  std::optional<int32_t> exit_code() const;

 protected:
  explicit BackendApp(Backend::Hooks& hooks);

  // Queues work onto the event loop without waiting; posts run in order.
  virtual void post(std::function<void()> work) = 0;
  // After the loop was marked gone (on the main thread, or wherever a test
  // ends the fake's loop): native windows go and the loop stops.
  virtual void loop_ended() = 0;
  // Ends the process with the code (the real backend re-executes itself for
  // the restart code).
  [[noreturn]] virtual void end_process(int32_t code) = 0;

  void deliver_run_event(RunEvent& event);
  void handle_exit_request(std::optional<int32_t> code);
  // The last window is gone: the shell asks to exit, without a code.
  void last_window_gone();
  // Marks the loop gone (with the exit code, when there is one) and fails
  // every caller still waiting for the main thread.
  void mark_loop_gone(std::optional<int32_t> code);

  RequestRouter router_;

 private:
  struct Waiter;
  void finish(int32_t code);

  std::shared_ptr<StateRegistry> states_;
  WindowEventFn window_event_;
  TraceFn trace_;

  mutable std::mutex mutex_;
  RunEventFn run_event_;
  bool gone_ = false;
  std::optional<int32_t> exit_code_;
  std::list<std::shared_ptr<Waiter>> waiters_;
};

}  // namespace qv::shell
