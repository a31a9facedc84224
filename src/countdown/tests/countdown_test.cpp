// Placement of the countdown window and its two commands.
#include "countdown/commands.h"
#include "countdown/countdown_window.h"

#include <gtest/gtest.h>

#include "capture/session/capture_session.h"
#include "capture/worker/registry_worker_ledger.h"
#include "screenshot/tests/command_fixture.h"
#include "shell/thread_pool_runtime.h"

namespace qv::countdown {
namespace {

using screenshot::MonitorInfo;

// Builds a monitor record whose scale factor defaults to 1.
MonitorInfo monitor(uint32_t id, int32_t x, int32_t y, uint32_t w, uint32_t h, double factor = 1.0) {
  MonitorInfo m;
  m.id = id;
  m.x = x;
  m.y = y;
  m.width = w;
  m.height = h;
  m.scale_factor = factor;
  return m;
}

// At scale 1 on a 1920x1080 monitor, x = (1920 - 200)/2 = 860 and y = (1080 - 200)/2 = 440.
TEST(CountdownPlacement, CentresOnTheCursorMonitorInLogicalPixels) {
  auto right = countdown_position(monitor(2, 1920, 0, 2560, 1440), 1.5);
  EXPECT_NEAR(right.x, 2033.333, 0.001);
  EXPECT_DOUBLE_EQ(right.y, 380);
  auto plain = countdown_position(monitor(1, 0, 0, 1920, 1080), 1.0);
  EXPECT_DOUBLE_EQ(plain.x, 860);
  EXPECT_DOUBLE_EQ(plain.y, 440);
}

// Only the entry with the cursor's id 2 counts, so the 3.0 on id 1 is ignored. A 0 or NaN factor,
// an absent id, or a failed list each fall back to the primary factor, and to 1 when there is no
// primary.
TEST(CountdownPlacement, TheScaleFallsBackToThePrimaryThenToOne) {
  auto cursor = monitor(2, 0, 0, 10, 10);
  using List = Result<std::vector<MonitorInfo>>;
  struct Case {
    List scaled;
    std::optional<double> primary;
    double expected;
  } cases[] = {
      {List(std::vector{monitor(1, 0, 0, 1, 1, 3.0), monitor(2, 0, 0, 1, 1, 1.25)}), 2.0, 1.25},
      {List(std::vector{monitor(2, 0, 0, 1, 1, 0.0)}), 2.0, 2.0},                 // factor 0
      {List(std::vector{monitor(2, 0, 0, 1, 1, std::nan(""))}), 1.75, 1.75},     // not a number
      {List(std::vector{monitor(5, 0, 0, 1, 1, 3.0)}), 1.5, 1.5},                // monitors changed meanwhile
      {List(Err_text("no list")), std::nullopt, 1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(countdown_scale_factor(cursor, c.scaled, c.primary), c.expected);
}

// Fixed UUIDs show the full address, with the action written as its JSON name.
TEST(CountdownPlacement, TheAddressCarriesTheSecondsAndTheCapture) {
  capture::CaptureContinuation c{*Uuid::parse("11111111-1111-4111-8111-111111111111"),
                                 *Uuid::parse("22222222-2222-4222-8222-222222222222"), capture::CaptureAction::Region};
  EXPECT_EQ(countdown_page_url(0, c),
            "countdown.html?seconds=0&requestId=11111111-1111-4111-8111-111111111111&sessionId=22222222-2222-4222-"
            "8222-222222222222&action=region");
}

// Runs both command arms through a command fixture with the coordinator managed. The setup has two
// monitors, the cursor at (2000, 100), a main window, and a delayed session matching c.
class CountdownCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    f = std::make_unique<screenshot::testing::CommandFixture>(
        std::map<std::string, screenshot::testing::Route>{
            {"show_countdown_window", {command::Mode::Async, show_countdown_window_arm}},
            {"close_countdown_window", {command::Mode::Async, close_countdown_window_arm}}},
        [this](shell::Builder& b) { b.manage(coordinator); });
    // Monitor 2 spans x 1920 to 4480, so the cursor falls on it. The second toolkit entry carries
    // the 1.5 factor that the expected placement needs.
    f->screen->set_monitors({{1, "A", 0, 0, 1920, 1080, true}, {2, "B", 1920, 0, 2560, 1440, false}});
    f->screen->set_toolkit_monitors({{"", 0, 0, 1920, 1080, 1.0}, {"", 1920, 0, 2560, 1440, 1.5}});
    f->screen->set_cursor(platform::CursorPosition{2000, 100});
    shell::WindowOptions main;
    main.label = "main";
    ASSERT_TRUE(f->app->create_window(main).ok());
    c = {Uuid::random(), Uuid::random(), capture::CaptureAction::Region};
    capture::CaptureSession s;
    s.request_id = c.request_id;
    s.session_id = c.session_id;
    s.action = c.action;
    s.phase = capture::CapturePhase::Delayed;
    (*coordinator->lock())->session = s;
  }
  // Ends the fake loop, then shuts down the runtime through a cast to ThreadPoolRuntime.
  void TearDown() override {
    f->fake().end_loop();
    dynamic_cast<shell::ThreadPoolRuntime&>(f->app->runtime()).shutdown();
  }
  // Invokes a command and pumps the fake loop until the call is answered, because the arms run
  // asynchronously and wait on the main thread.
  shell::fake::FakeAnswer run(const std::string& command, Json args) {
    auto call = f->invoke(command, std::move(args));
    EXPECT_TRUE(f->fake().pump_until([&] { return call->answered(); }));
    return call->answer();
  }
  // Adds seconds only when given, so close calls send the continuation alone.
  Json args(const capture::CaptureContinuation& k, std::optional<uint32_t> seconds = std::nullopt) {
    Json a = {{"continuation", capture::to_json(k)}};
    if (seconds) a["seconds"] = *seconds;
    return a;
  }

  std::shared_ptr<capture::CaptureCoordinator> coordinator =
      std::make_shared<capture::CaptureCoordinator>(std::make_shared<capture::RegistryWorkerLedger>());
  std::unique_ptr<screenshot::testing::CommandFixture> f;
  capture::CaptureContinuation c;
};

// A second show replaces the first window with one whose address carries 5. Close then returns
// true once, and false when no window is left.
TEST_F(CountdownCommands, OpensOneTransparentWindowOnTheCursorMonitor) {
  ASSERT_TRUE(run("show_countdown_window", args(c, 3)).ok());
  auto first = f->fake().window("countdown");
  ASSERT_TRUE(first);
  const auto& o = first->options();
  EXPECT_EQ(o.url, countdown_page_url(3, c));
  EXPECT_NEAR(o.position->x, 2033.333, 0.001);
  EXPECT_DOUBLE_EQ(o.position->y, 380);
  EXPECT_EQ(o.size.width, 200);
  EXPECT_TRUE(o.transparent);
  EXPECT_TRUE(o.always_on_top);
  EXPECT_FALSE(o.decorations);
  EXPECT_TRUE(o.skip_taskbar);

  ASSERT_TRUE(run("show_countdown_window", args(c, 5)).ok());
  EXPECT_FALSE(first->alive());
  EXPECT_EQ(f->fake().window("countdown")->options().url, countdown_page_url(5, c));

  EXPECT_EQ(run("close_countdown_window", args(c)).value, true);
  EXPECT_EQ(run("close_countdown_window", args(c)).value, false);
}

// A session id that differs from the coordinator's fails the lease with a StaleSession text on
// both commands. The existing window stays alive.
TEST_F(CountdownCommands, AStaleCaptureGetsNoWindowAndKeepsTheOldOne) {
  ASSERT_TRUE(run("show_countdown_window", args(c, 3)).ok());
  auto stale = c;
  stale.session_id = Uuid::random();
  auto shown = run("show_countdown_window", args(stale, 3));
  EXPECT_EQ(shown.error_text().rfind("StaleSession", 0), 0u) << shown.error_text();
  EXPECT_EQ(run("close_countdown_window", args(stale)).error_text(), shown.error_text());
  EXPECT_TRUE(f->fake().window("countdown")->alive());
}

// Both 2.5 and -1 fail the u32 read of seconds before any window work. With no cursor, the monitor
// lookup fails and no window is created.
TEST_F(CountdownCommands, RefusesFractionalOrNegativeSecondsAndAMissingCursor) {
  for (Json seconds : {Json(2.5), Json(-1)}) {
    Json a = args(c);
    a["seconds"] = seconds;
    EXPECT_EQ(run("show_countdown_window", a).error_text().rfind("invalid args `seconds`", 0), 0u);
  }
  f->screen->set_cursor(std::nullopt);
  EXPECT_EQ(run("show_countdown_window", args(c, 3)).error_text(), "Failed to get cursor position");
  EXPECT_FALSE(f->fake().window("countdown"));
}

}  // namespace
}  // namespace qv::countdown
