// The exit hold: let through when helpers are reaped and the registry is
// drained, otherwise held with one retry task; restart passes at once.
#include "app/run_events.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "app/state/close_to_tray_state.h"
#include "app/window_events.h"
#include "app/tests/app_fixture.h"

namespace qv::app {
namespace {

using testing::AppFixture;

// Scripted answers for the passes; the last answer repeats.
struct Script {
  // Guards the three deques; the counters are atomics so the test can read them without taking
  // this lock.
  std::mutex mutex;
  std::deque<bool> reaps;
  std::deque<RegistryState> closes, sweeps;
  std::atomic<int> reap_calls{0}, close_calls{0}, sweep_calls{0};

  template <class T>
  T next(std::deque<T>& q) {
    std::lock_guard lock(mutex);
    T v = q.front();
    if (q.size() > 1) q.pop_front();
    return v;
  }
  // The callbacks capture this, so the Script must outlive any controller built from them. Their
  // order is reap, close, sweep.
  ExitServices services() {
    return ExitServices{[this] { ++reap_calls; return next(reaps); },
                        [this] { ++close_calls; return next(closes); },
                        [this] { ++sweep_calls; return next(sweeps); }};
  }
};

class ExitHold : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The application's own window handling, plus a record of what was destroyed.
    build([this](shell::Builder& b) {
      // Records the label of each destroyed window under a mutex, then forwards every event to the
      // application's own handler. The forwarding keeps real window behaviour such as pin removal.
      b.on_window_event([this](shell::App& a, const std::string& label, const shell::WindowEvent& e) {
        if (e.kind == shell::WindowEvent::Kind::Destroyed) {
          std::lock_guard lock(destroyed_mutex_);
          destroyed_.push_back(label);
        }
        on_window_event(a, label, e);
      });
    });
  }
  // Returns a copy so the caller can iterate without holding the lock.
  std::vector<std::string> destroyed() {
    std::lock_guard lock(destroyed_mutex_);
    return destroyed_;
  }
  // Delivers the exit requests to the controller through the fake loop.
  void route_to(ExitController& controller) {
    // Captures the controller by reference, so it must stay alive for as long as the fake loop is
    // pumped.
    fake().set_run_event_handler([&controller](shell::App& a, const shell::RunEvent& e) { controller.on_run_event(a, e); });
  }
  bool pump_until_exit() {
    // Answers false if the loop has not ended within five seconds.
    return fake().pump_until([&] { return fake().loop_gone(); }, std::chrono::seconds(5));
  }
  ManualClock clock_;
  Script script_;
  std::mutex destroyed_mutex_;
  std::vector<std::string> destroyed_;
};

// With the helpers reaped and the registry drained, the exit passes on the first request. No wait
// starts, and the sweep service is never called.
TEST_F(ExitHold, QuitWithNothingRunningExitsAtOnceWithTheCode) {
  script_.reaps = {true};
  script_.closes = {RegistryState::Drained};
  script_.sweeps = {RegistryState::Drained};
  ExitController controller(script_.services(), clock_);
  route_to(controller);
  exit_app(*app_, 0);
  fake().pump();
  EXPECT_TRUE(fake().loop_gone());
  EXPECT_EQ(fake().exit_code(), 0);
  EXPECT_FALSE(controller.wait_started());
  EXPECT_EQ(script_.sweep_calls, 0);
}

TEST_F(ExitHold, HeldExitWaitsForTheHelperThenExitsOnceWithTheFirstCode) {
  // The helper needs three passes; the registry is drained from the start.
  script_.reaps = {false, false, false, true};
  script_.closes = {RegistryState::Drained};
  script_.sweeps = {RegistryState::Drained};
  ExitController controller(script_.services(), clock_);
  route_to(controller);
  ASSERT_TRUE(post_exit_request(*app_, 7).ok());
  // The second request arrives while the first is held and must not replace its code: the exit
  // still ends with 7.
  ASSERT_TRUE(post_exit_request(*app_, 9).ok());  // a second quit while held
  fake().pump();
  EXPECT_FALSE(fake().loop_gone());
  EXPECT_TRUE(controller.wait_started());
  ASSERT_TRUE(pump_until_exit());
  EXPECT_EQ(fake().exit_code(), 7);
  // Two held requests, two wait passes (one second each), one final request.
  EXPECT_EQ(script_.sweep_calls, 2);
}

TEST_F(ExitHold, RestartPassesWhileAWorkerRuns) {
  script_.reaps = {false};
  script_.closes = {RegistryState::Busy};
  script_.sweeps = {RegistryState::Busy};
  ExitController controller(script_.services(), clock_);
  route_to(controller);
  // The restart code passes even with unreaped helpers and a busy registry. Reap and close are
  // still each asked at least once.
  ASSERT_TRUE(post_exit_request(*app_, shell::kRestartExitCode).ok());
  fake().pump();
  EXPECT_TRUE(fake().loop_gone());
  EXPECT_TRUE(fake().restart_requested());
  EXPECT_FALSE(controller.wait_started());
  EXPECT_GE(script_.reap_calls, 1);
  EXPECT_GE(script_.close_calls, 1);
}

TEST_F(ExitHold, LastWindowExitWithoutCodeEndsWithZeroOnceTheWorkerIsGone) {
  script_.reaps = {true};
  // Busy on the first pass holds the exit once; the drained answer that follows lets it through.
  script_.closes = {RegistryState::Busy, RegistryState::Drained};
  script_.sweeps = {RegistryState::Busy, RegistryState::Drained};
  ExitController controller(script_.services(), clock_);
  route_to(controller);
  ASSERT_TRUE(app_->state<CloseToTrayState>() != nullptr);
  // Turning close-to-tray off makes closing the main window end the application instead of hiding
  // it.
  app_->state<CloseToTrayState>()->value = false;
  fake().window("main")->user_close();
  fake().pump();
  ASSERT_TRUE(pump_until_exit());
  EXPECT_EQ(fake().exit_code(), 0);
}

TEST_F(ExitHold, PoisonedRegistryIsNotWaitedForOnceHelpersAreReaped) {
  // Reaping fails once and then succeeds, so the exit is held for one pass. It is not held further
  // for the poisoned registry.
  script_.reaps = {false, true};
  script_.closes = {RegistryState::Poisoned};
  script_.sweeps = {RegistryState::Poisoned};
  ExitController controller(script_.services(), clock_);
  route_to(controller);
  exit_app(*app_, 0);
  ASSERT_TRUE(pump_until_exit());
  EXPECT_EQ(fake().exit_code(), 0);
  // The decision is in the support trace.
  std::ifstream log(data_dir() / "quorvane-support-trace.log");
  std::string text((std::istreambuf_iterator<char>(log)), {});
  // The event name sits between tabs as the fourth field of a trace line.
  EXPECT_NE(text.find("\tapp.exit.registry_poisoned\t"), std::string::npos);
}

TEST_F(ExitHold, ExitClosesEveryPinOldestFirstAndEmptiesTheRegistry) {
  auto pins = app_->state<PinState>();
  // Pinned in another order than the windows were made: the pin order rules.
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(app_->create_window(shell::WindowOptions{.label = "pin-" + std::to_string(i)}).ok());
  const std::vector<std::string> pinned = {"pin-3", "pin-0", "pin-4", "pin-1", "pin-2"};
  for (const auto& label : pinned) {
    pins->order.push_back(label);
    pins->pins[label] = PinData{"img", 10, 10};
  }
  script_.reaps = {true};
  script_.closes = {RegistryState::Drained};
  script_.sweeps = {RegistryState::Drained};
  ExitController controller(script_.services(), clock_);
  route_to(controller);
  exit_app(*app_, 0);
  fake().pump();
  EXPECT_TRUE(pins->order.empty());
  EXPECT_TRUE(pins->pins.empty());
  std::vector<std::string> pins_destroyed;
  // Other windows such as main may also be destroyed, so only labels with the "pin-" prefix are
  // compared.
  for (const auto& label : destroyed())
    if (label.rfind("pin-", 0) == 0) pins_destroyed.push_back(label);
  EXPECT_EQ(pins_destroyed, pinned);

  // Throwing while the guard is held releases it during unwinding and marks the mutex poisoned.
  // close_all_pin_windows then refuses with the poisoned-lock error.
  try {
    auto guard = pins->mutex.lock();
    throw std::runtime_error("a holder failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(close_all_pin_windows(*app_, *pins).error(), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace qv::app
