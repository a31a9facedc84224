// Readiness of the overlay pages and the focus fix-up it triggers.
#include "overlay/overlay_ready.h"
#include "overlay/overlay_windows.h"
#include "overlay/tests/overlay_fixture.h"

namespace qv::overlay {
namespace {

using namespace std::chrono_literals;
using testing::OverlayTest;
using capture::CaptureAction;
using capture::CapturePhase;

// Builds three 100x100 overlays for one region capture and waits for them as one start-up. Its
// timeout thread is left asleep on a stepped clock, so each test decides when reports arrive and
// when five seconds pass.
class Ready : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // Overlay timing reads this clock, so the ready timeout fires only when a test advances it.
    set_overlay_clock(&timer);
    c = start(CaptureAction::Region);
    fake().pump();
    for (int i = 0; i < 3; ++i) {
      OverlayMonitorCapture r;
      r.label = "region-overlay-" + std::to_string(i);
      r.logical_width = r.logical_height = 100;
      // Monitor i sits at x = 100 * i, so the third overlay covers (200, 0, 100, 100), the rect
      // its fit call is checked against.
      r.monitor = {uint32_t(i), 100, 100, 100 * i, 0};
      records.push_back(r);
    }
    // The current start-up generation. Build and await are tied to it, and a cancel makes it
    // stale.
    g = *lock_overlay_startup();
    labels = *build_overlay_window(*f->app, records, c, g);
    ASSERT_TRUE(await_overlay_ready(*f->app, g, records, labels, c).ok());
    // Blocks until the timeout thread sleeps on the clock, so a later advance surely wakes it
    // instead of racing its start.
    timer.wait_for_sleepers(1);
  }
  // Sends the ready event from page from, naming label and carrying k, so tests can forge the
  // sender, the named window and the capture separately.
  void report(const std::string& from, const std::string& label, const CaptureContinuation& k) {
    fake().page(from)->emit("overlay-window-ready", {{"windowLabel", label}, {"continuation", testing::to_args(k)}});
  }
  void ready(const std::string& label) { report(label, label, c); }
  size_t foregrounds() { return focus->calls("foreground").size(); }
  // Lets the focus timeout run and serves its fix-up.
  void five_seconds_pass(size_t expected_lines) {
    timer.advance(5s);
    fake().pump_until([&] { return diagnostics().size() >= expected_lines; }, 2s);
    // pump_until returns at once when no line is expected. The short sleep then lets any late
    // fix-up post its work before the last pump serves it.
    std::this_thread::sleep_for(20ms);
    fake().pump();
  }

  void TearDown() override {
    // Wake this start-up's timeout thread into a start-up that is over.
    cancel_overlay_startup();
    timer.advance(5s);
    OverlayTest::TearDown();
  }

  // A function-local static, so every Ready test shares one clock that outlives each fixture
  // object.
  static ManualClock& stepped_clock() {
    static ManualClock c{ManualClock::SleepMode::WaitForAdvance};
    return c;
  }
  ManualClock& timer = stepped_clock();
  CaptureContinuation c;
  std::vector<OverlayMonitorCapture> records;
  std::vector<std::string> labels;
  uint64_t g = 0;
};

// Reports are ignored when they carry another session, request or action, name a window this
// start-up did not build, or come from another window's page. A repeat counts once, so only the
// third distinct window's report triggers the fix-up.
TEST_F(Ready, OnlyTheWindowsOwnReportsOfThisCaptureCountEachOnce) {
  auto k = c;
  k.session_id = Uuid::random();
  report("region-overlay-0", "region-overlay-0", k);
  k = c;
  k.request_id = Uuid::random();
  report("region-overlay-0", "region-overlay-0", k);
  k = c;
  k.action = CaptureAction::Screen;
  report("region-overlay-0", "region-overlay-0", k);
  report("main", "region-overlay-5", c);          // not built by this start-up
  report("region-overlay-2", "region-overlay-1", c);  // speaks for another window
  ready("region-overlay-0");
  ready("region-overlay-0");
  ready("region-overlay-1");
  EXPECT_EQ(foregrounds(), 0u);

  ready("region-overlay-2");
  EXPECT_EQ(foregrounds(), 1u);
  EXPECT_EQ(focus->calls("foreground")[0].window, *fake().window("region-overlay-0")->native_handle());
  EXPECT_EQ(focus->calls("topmost").size(), 3u);
  EXPECT_EQ(focus->calls("fit")[2].rect, (platform::DesktopRect{200, 0, 100, 100}));
  EXPECT_FALSE(lock_overlay_ready_listener_slot()->has_value());

  five_seconds_pass(0);
  EXPECT_EQ(foregrounds(), 1u);
  EXPECT_TRUE(diagnostics().empty());
}

// At the timeout only 2 of 3 overlays are ready, yet the fix-up runs and the listener stays. The
// late third report runs the fix-up again and removes the listener.
TEST_F(Ready, TheTimeoutFixesUpWhatIsReadyAndALateReportFixesUpAgain) {
  ready("region-overlay-0");
  ready("region-overlay-1");
  five_seconds_pass(1);
  EXPECT_EQ(diagnostics(),
            std::vector<std::string>{"[win32_focus] Timeout: 2/3 overlays ready, applying fixup anyway"});
  EXPECT_EQ(foregrounds(), 1u);
  EXPECT_TRUE(lock_overlay_ready_listener_slot()->has_value());

  ready("region-overlay-2");
  EXPECT_EQ(foregrounds(), 2u);
  EXPECT_FALSE(lock_overlay_ready_listener_slot()->has_value());
}

TEST_F(Ready, ACancelledStartupIgnoresReportsAndItsTimeout) {
  cancel_overlay_startup();
  for (const auto& l : labels) ready(l);
  five_seconds_pass(0);
  EXPECT_TRUE(focus->calls().empty());
  EXPECT_TRUE(diagnostics().empty());
  EXPECT_EQ(check_overlay_startup_current(g).error(), kStartupCancelled);
  EXPECT_EQ(await_overlay_ready(*f->app, g, records, labels, c).error(), kStartupCancelled);
}

TEST_F(Ready, WithoutItsTargetTheFixUpRaisesTheOthersAndFocusesNothing) {
  ASSERT_TRUE(fake().window("region-overlay-0")->destroy().ok());
  for (const auto& l : {"region-overlay-1", "region-overlay-2"}) ready(l);
  five_seconds_pass(1);
  EXPECT_EQ(focus->calls("topmost").size(), 2u);
  EXPECT_EQ(foregrounds(), 0u);
}

// Three refused topmost calls plus the refused foreground call give four lines. Each failure is
// logged, and the fix-up still reaches the foreground call.
TEST_F(Ready, AForegroundFailureIsReportedAndTheFixUpGoesOn) {
  focus->fail("topmost");
  focus->fail("foreground");
  for (const auto& l : labels) ready(l);
  auto lines = diagnostics();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "[win32_focus] SetWindowPos failed: topmost refused");
  EXPECT_EQ(lines[3], "[win32_focus] SetForegroundWindow failed");
}

}  // namespace
}  // namespace qv::overlay
