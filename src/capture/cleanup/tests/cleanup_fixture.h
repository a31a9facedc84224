/*
 * Builds a fake shell app that manages a coordinator and a cleanup context. The context is wired
 * to a manual clock, overlay hooks that count their calls, a fake focus service and a trace sink.
 * Tests open windows by label and put labels in keep_open to make the close handler refuse them.
 * Code that posts to the main thread is called through off_main, which runs it on another thread
 * while the test thread pumps the fake main loop. Traces are appended and read under a mutex.
 */
#pragma once
// A fake application with the coordinator, a scripted worker registry, fake
// neighbours and a manual clock; traces are collected in order.

#include <atomic>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "capture/cleanup/cleanup_context.h"
#include "capture/session/tests/session_fixture.h"
#include "platform/fake/focus_fake.h"
#include "shell/fake/fake_backend.h"

namespace qv::capture::testing {

struct CountingOverlays : OverlayCleanup {
  // Counts how often cleanup cancelled overlay startup and cleared the registries.
  std::atomic<int> cancels{0}, clears{0};
  void cancel_overlay_startup() override { ++cancels; }
  void clear_overlay_registries() override { ++clears; }
};

struct CleanupFixture : CoordinatorFixture {
  ManualClock clock;
  std::shared_ptr<CaptureCleanupContext> ctx = std::make_shared<CaptureCleanupContext>();
  std::shared_ptr<CountingOverlays> overlays = std::make_shared<CountingOverlays>();
  std::shared_ptr<platform::FakeFocusService> focus = std::make_shared<platform::FakeFocusService>();
  std::set<std::string> keep_open;  // windows whose close requests are refused
  std::mutex trace_mutex;
  std::vector<std::pair<std::string, std::string>> traces;
  shell::Builder builder{shell::make_fake_backend()};
  shell::AppPtr app;

  CleanupFixture() {
    ctx->clock = &clock;
    ctx->overlays = overlays;
    ctx->focus = focus;
    ctx->trace = [this](std::string_view event, const std::string& detail) {
      std::lock_guard l(trace_mutex);
      traces.emplace_back(std::string(event), detail);
    };
    // Built here so the coordinator uses this fixture's ledger and manual clock.
    coordinator = std::make_shared<CaptureCoordinator>(ledger, clock);
    builder.manage(coordinator).manage(ctx);
    builder.on_window_event([this](shell::App&, const std::string& label, const shell::WindowEvent& e) {
      // Only close requests are vetoed, which is the path that close() on an owned capture window
      // goes through.
      if (e.kind == shell::WindowEvent::Kind::CloseRequested && keep_open.count(label)) e.prevent_close();
    });
    shell::AppConfig config;
    shell::WindowOptions main;
    main.label = "main";
    main.visible = false;
    config.windows.push_back(main);
    app = *builder.build(config);
  }

  shell::fake::FakeApp& fake() { return shell::fake::FakeApp::of(app); }
  void open(const std::string& label) {
    shell::WindowOptions o;
    o.label = label;
    ASSERT_TRUE(app->create_window(o).ok());
  }
  bool exists(const std::string& label) { return app->get_window(label) != nullptr; }

  // Runs f off the main thread while this thread serves the main thread.
  template <class F>
  auto off_main(F&& f) -> decltype(f()) {
    auto done = std::async(std::launch::async, std::forward<F>(f));
    // wait_for(0) only polls, so this thread keeps pumping until f finishes. If this thread only
    // waited, work that f posts to the main thread would never run.
    fake().pump_until([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return done.get();
  }

  std::vector<std::pair<std::string, std::string>> trace_log() {
    std::lock_guard l(trace_mutex);
    // Returned by copy, so callers read a snapshot while other threads may keep tracing.
    return traces;
  }
  std::vector<std::string> trace_events() {
    std::vector<std::string> out;
    for (auto& t : trace_log()) out.push_back(t.first);
    return out;
  }
};

}  // namespace qv::capture::testing
