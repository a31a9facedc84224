// Overlay start-ups through their commands: success, cancellation and restore.
#include "overlay/tests/overlay_fixture.h"

namespace qv::overlay {
namespace {

using platform::ScreenOp;
using testing::OverlayTest;
using capture::CaptureAction;
using capture::CapturePhase;

class Startup : public OverlayTest {
 protected:
  // Arguments for the all-monitor command; one also adds the monitorId for the single-monitor
  // command.
  Json all(const CaptureContinuation& c) { return {{"continuation", testing::to_args(c)}}; }
  Json one(uint32_t id, const CaptureContinuation& c) {
    Json a = {{"continuation", testing::to_args(c)}};
    a["monitorId"] = id;
    return a;
  }
  // The window label the coordinator's session binds to the capture, if any.
  std::optional<std::string> active_label() { return (*coordinator->lock())->session->active_window_label; }
};

// Two monitors give region-overlay-0 and -1, the main window hides and the labels are kept in
// order. An overlay can fetch its PNG data URL, the ready listener waits, and a region capture
// binds no window.
TEST_F(Startup, EveryMonitorGetsItsOverlayAndTheMainWindowHides) {
  f->screen->set_toolkit_monitors({{"", 64, 0, 32, 24, 2.0}});
  auto c = start(CaptureAction::Region);
  auto a = run("show_overlay_window_all_monitors", all(c));
  ASSERT_TRUE(a.ok()) << a.value.dump();
  EXPECT_TRUE(a.value.is_null());
  EXPECT_EQ(overlay_windows(), (std::set<std::string>{"region-overlay-0", "region-overlay-1"}));
  EXPECT_EQ(fake().window("region-overlay-1")->options().position->x, 32);
  EXPECT_FALSE(main_visible());
  EXPECT_EQ(*lock_overlay_labels(), (std::vector<std::string>{"region-overlay-0", "region-overlay-1"}));
  auto img = fake().invoke_as("region-overlay-1", "get_screenshot_data",
                              {{"windowLabel", "region-overlay-1"}, {"continuation", testing::to_args(c)}})->wait();
  // rfind(prefix, 0) == 0 tests that the string starts with the prefix.
  EXPECT_EQ(img.value.get<std::string>().rfind("data:image/png;base64,", 0), 0u);
  EXPECT_TRUE(lock_overlay_ready_listener_slot()->has_value());
  EXPECT_FALSE(active_label());
}

// A markup capture binds the first overlay. A later single-monitor start-up binds its one
// region-overlay window and leaves no earlier overlay open.
TEST_F(Startup, AMarkupCaptureBindsTheFirstOverlayAsItsWindow) {
  auto c = start(CaptureAction::Markup, CapturePhase::Capturing);
  ASSERT_TRUE(run("show_overlay_window_all_monitors", all(c)).ok());
  EXPECT_EQ(active_label(), "region-overlay-0");

  auto m = start(CaptureAction::Markup, CapturePhase::Capturing);
  ASSERT_TRUE(run("show_overlay_window_on_monitor", one(2, m)).ok());
  EXPECT_EQ(active_label(), "region-overlay");
  EXPECT_EQ(overlay_windows(), std::set<std::string>{"region-overlay"});
}

// A continuation from another session fails with StaleSession before the generation moves or the
// main window hides, and both commands give the same text.
TEST_F(Startup, AStaleContinuationFailsBeforeAnythingMoves) {
  auto c = start(CaptureAction::Region);
  c.session_id = Uuid::random();
  uint64_t g = *lock_overlay_startup();
  auto a = run("show_overlay_window_all_monitors", all(c));
  EXPECT_EQ(a.error_text().rfind("StaleSession", 0), 0u) << a.error_text();
  EXPECT_EQ(*lock_overlay_startup(), g);
  EXPECT_TRUE(main_visible());
  EXPECT_EQ(run("show_overlay_window_on_monitor", one(1, c)).error_text(), a.error_text());
}

TEST_F(Startup, ClosingDuringTheCaptureCancelsTheStartupWithoutAWindow) {
  auto c = start(CaptureAction::Region);
  screenshot::testing::Latch latch;
  // The hook holds the capture open until release, so the close arrives while the start-up is
  // mid-capture.
  f->screen->before(ScreenOp::Capture, latch.hook());
  auto call = fake().invoke_as("", "show_overlay_window_all_monitors", all(c));
  ASSERT_TRUE(fake().pump_until([&]() -> bool { return f->screen->calls(ScreenOp::Capture) > 0; }));
  auto closed = fake().invoke_as("", "close_overlay_capture", all(c));
  ASSERT_TRUE(fake().pump_until([&]() -> bool { return closed->answered(); }));
  EXPECT_EQ(closed->answer().value, true);
  latch.release();
  ASSERT_TRUE(fake().pump_until([&]() -> bool { return call->answered(); }));
  EXPECT_EQ(call->answer().error_text(), kStartupCancelled);
  EXPECT_TRUE(overlay_windows().empty());
  EXPECT_FALSE(main_visible());  // the caller shows it; the stale restore does nothing
}

TEST_F(Startup, AFailedCaptureRestoresTheMainWindow) {
  auto c = start(CaptureAction::Region);
  uint64_t before = *lock_overlay_startup();
  // Monitor 77 does not exist, so the capture fails and the restore shows the main window again.
  auto a = run("show_overlay_window_on_monitor", one(77, c));
  EXPECT_EQ(a.error_text(), "Monitor not found");
  EXPECT_TRUE(main_visible());
  EXPECT_TRUE(overlay_windows().empty());
  EXPECT_EQ(*lock_overlay_startup(), before + 2);  // the start-up, then its restore

  // The monitor listing's error text comes back unchanged, and the main window is restored again.
  f->screen->fail(ScreenOp::Monitors, "no monitors today");
  EXPECT_EQ(run("show_overlay_window_all_monitors", all(c)).error_text(), "no monitors today");
  EXPECT_TRUE(main_visible());
}

// A region-overlay-6 left from before is closed, so only this capture's two overlays remain.
TEST_F(Startup, LeftoverOverlaysOfAnEarlierCaptureAreClosedFirst) {
  shell::WindowOptions o;
  o.label = "region-overlay-6";
  ASSERT_TRUE(f->app->create_window(o).ok());
  auto c = start(CaptureAction::Region);
  ASSERT_TRUE(run("show_overlay_window_all_monitors", all(c)).ok());
  EXPECT_EQ(overlay_windows(), (std::set<std::string>{"region-overlay-0", "region-overlay-1"}));
}

// A negative monitorId fails argument reading, so nothing runs and the main window stays shown.
TEST_F(Startup, ArgumentsAreReadBeforeAnyStep) {
  auto c = start(CaptureAction::Region);
  Json bad = one(1, c);
  bad["monitorId"] = -1;
  EXPECT_EQ(run("show_overlay_window_on_monitor", bad).error_text().rfind("invalid args `monitorId`", 0), 0u);
  EXPECT_TRUE(main_visible());
}

}  // namespace
}  // namespace qv::overlay
