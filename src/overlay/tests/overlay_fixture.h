/*
 * Test base for the overlay commands. SetUp clears the overlay registries and installs a fake
 * focus service, the shared manual clock and in-memory diagnostic and trace sinks. It then builds
 * a command fixture with the routes below, the capture coordinator and a window hook that can
 * respawn overlays, sets up two monitors and opens a main window. Tests issue commands with run,
 * or run work on another thread with off_main; both keep this thread pumping the fake main loop.
 * TearDown ends the loop and shuts down the runtime before dropping the fixture, and only then
 * resets the registries and the global sinks, clock and focus service.
 */
#pragma once
// An application on the fake shell with the overlay and capture commands
// routed, a scripted screen of two monitors, a capture coordinator, the fake
// focus service, a manual clock and the diagnostics collected in memory.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "capture/session/capture_coordinator.h"
#include "capture/session/capture_session.h"
#include "capture/worker/registry_worker_ledger.h"
#include "overlay/commands.h"
#include "overlay/overlay_context.h"
#include "overlay/overlay_registries.h"
#include "platform/fake/overlay_focus_fake.h"
#include "screenshot/tests/command_fixture.h"
#include "shell/thread_pool_runtime.h"

namespace qv::overlay::testing {

using capture::CaptureAction;
using capture::CapturePhase;
using command::Mode;

inline std::map<std::string, screenshot::testing::Route> overlay_routes() {
  // The mode of each route sets how the command is dispatched: the close and show commands are
  // Async, the lookups Sync, and the promotion Blocking.
  return {{"show_overlay_window_all_monitors", {Mode::Async, show_overlay_window_all_monitors_arm}},
          {"show_overlay_window_on_monitor", {Mode::Async, show_overlay_window_on_monitor_arm}},
          {"close_overlay_window", {Mode::Async, close_overlay_window_arm}},
          {"close_overlay_capture", {Mode::Async, close_overlay_capture_arm}},
          {"get_overlay_monitor_for_window", {Mode::Sync, get_overlay_monitor_for_window_arm}},
          {"get_overlay_capture_continuation", {Mode::Sync, get_overlay_capture_continuation_arm}},
          {"take_screenshot_data", {Mode::Sync, take_screenshot_data_arm}},
          {"get_screenshot_data", {Mode::Sync, get_screenshot_data_arm}},
          {"clear_screenshot_data", {Mode::Sync, clear_screenshot_data_arm}},
          {"promote_overlay_to_quick_markup", {Mode::Blocking, promote_overlay_to_quick_markup_arm}}};
}

inline Json to_args(const CaptureContinuation& c) { return capture::to_json(c); }

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_overlay_registries();
    focus = std::make_shared<platform::FakeOverlayFocus>();
    platform::set_overlay_focus_service(focus);
    set_overlay_clock(&clock);
    // Sinks can be called from runtime threads, so both append under lines_mutex.
    set_overlay_diagnostic_sink([this](const std::string& line) {
      std::lock_guard lock(lines_mutex);
      lines.push_back(line);
    });
    set_overlay_trace_sink([this](const std::string& event, const std::string& detail) {
      std::lock_guard lock(lines_mutex);
      traces.push_back(event + " " + detail);
    });
    f = std::make_unique<screenshot::testing::CommandFixture>(
        overlay_routes(), [this](shell::Builder& b) {
          b.manage(coordinator);
          // A window manager that brings destroyed overlays straight back.
          b.on_window_event([this](shell::App& app, const std::string& label, const shell::WindowEvent& e) {
            // Only when respawn is set, and only for labels starting with "region-overlay", a
            // destroyed window is recreated under the same label. This stands in for a window
            // manager that never lets an overlay go.
            if (respawn && e.kind == shell::WindowEvent::Kind::Destroyed && label.rfind("region-overlay", 0) == 0) {
              shell::WindowOptions o;
              o.label = label;
              (void)app.create_window(o);
            }
          });
        });
    // The second monitor starts at x = 64, the first monitor's width, so the two sit side by side.
    f->screen->set_monitors({{1, "A", 0, 0, 64, 48, true}, {2, "B", 64, 0, 32, 24, false}});
    ASSERT_TRUE(f->app->create_window(main_options()).ok());
  }

  void TearDown() override {
    remove_overlay_ready_listener(*f->app);
    fake().end_loop();
    dynamic_cast<shell::ThreadPoolRuntime&>(f->app->runtime()).shutdown();
    f.reset();
    clear_overlay_registries();
    set_overlay_diagnostic_sink(nullptr);
    set_overlay_trace_sink(nullptr);
    set_overlay_clock(nullptr);
    platform::set_overlay_focus_service(nullptr);
  }

  static shell::WindowOptions main_options() {
    shell::WindowOptions o;
    o.label = "main";
    return o;
  }

  shell::fake::FakeApp& fake() { return f->fake(); }

  CaptureContinuation start(CaptureAction action, CapturePhase phase = CapturePhase::Selecting) {
    // Fresh request and session ids each time. The session is installed into the coordinator, so
    // the returned continuation is the active capture.
    CaptureContinuation c{Uuid::random(), Uuid::random(), action};
    capture::CaptureSession session;
    session.request_id = c.request_id;
    session.session_id = c.session_id;
    session.action = action;
    session.phase = phase;
    (*coordinator->lock())->session = session;
    return c;
  }

  // Runs the command on the runtime while this thread serves the main thread.
  shell::fake::FakeAnswer run(const std::string& command, Json args, const std::string& caller = "") {
    // An empty caller means the command has no calling window, which the commands refuse.
    auto call = fake().invoke_as(caller, command, std::move(args));
    // pump_until serves the main thread until the answer arrives; it returns false if the answer
    // never comes.
    EXPECT_TRUE(fake().pump_until([&] { return call->answered(); })) << command;
    return call->answer();
  }

  std::set<std::string> overlay_windows() {
    std::set<std::string> out;
    for (const auto& l : fake().window_labels())
      if (l.rfind("region-overlay", 0) == 0) out.insert(l);
    return out;
  }

  // Runs work on another thread while this one serves the main thread.
  template <class F>
  auto off_main(F work) {
    auto done = std::async(std::launch::async, std::move(work));
    // wait_for with zero time only polls, so pumping continues until the work has finished.
    EXPECT_TRUE(fake().pump_until([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return done.get();
  }

  bool main_visible() { return fake().window("main")->state().visible; }

  std::vector<std::string> diagnostics() {
    std::lock_guard lock(lines_mutex);
    return lines;
  }
  std::vector<std::string> support_traces() {
    std::lock_guard lock(lines_mutex);
    return traces;
  }

  std::shared_ptr<capture::CaptureCoordinator> coordinator =
      std::make_shared<capture::CaptureCoordinator>(std::make_shared<capture::RegistryWorkerLedger>());
  std::shared_ptr<platform::FakeOverlayFocus> focus;
  // Process-lived: detached focus-timeout threads may still read it.
  static ManualClock& shared_clock() {
    static ManualClock c;
    return c;
  }
  // Every fixture shares the same process-lived clock, so time is not reset between tests.
  ManualClock& clock = shared_clock();
  // Atomic because the test thread sets it and the window event hook reads it.
  std::atomic<bool> respawn{false};
  std::unique_ptr<screenshot::testing::CommandFixture> f;
  std::mutex lines_mutex;
  std::vector<std::string> lines;
  std::vector<std::string> traces;
};

}  // namespace qv::overlay::testing
