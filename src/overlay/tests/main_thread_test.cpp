// Leftover overlays, the failure restore and the main-thread round trip.
#include "overlay/main_thread.h"
#include "overlay/tests/overlay_fixture.h"

namespace qv::overlay {
namespace {

using namespace std::chrono_literals;
using testing::OverlayTest;
using capture::CaptureAction;
using capture::CapturePhase;

// A clock whose pauses let the test act in between.
struct HookClock final : Clock {
  // Runs after every pause, so a test can act, for example cancel, in the middle of the waiting
  // loop.
  std::function<void()> on_sleep;
  ManualClock inner;
  Instant now() const override { return inner.now(); }
  SystemTime system_now() const override { return inner.system_now(); }
  void sleep_for(Duration d) override {
    inner.sleep_for(d);
    if (on_sleep) on_sleep();
  }
};

class MainThread : public OverlayTest {
 protected:
  void open(const std::string& label) {
    shell::WindowOptions o;
    o.label = label;
    ASSERT_TRUE(f->app->create_window(o).ok());
  }
  // Run through off_main because the check needs this thread to serve the main thread.
  Status ensure(uint64_t g, Clock& c) {
    return off_main([&] { return ensure_no_overlay_windows(*f->app, g, c); });
  }
};

// Two leftover overlays, including the unsuffixed "region-overlay", are gone after a single 50 ms
// pause.
TEST_F(MainThread, LeftoverChecksPauseOnlyWhileOverlaysRemain) {
  uint64_t g = *lock_overlay_startup();
  auto t0 = clock.now();
  EXPECT_TRUE(ensure(g, clock).ok());
  EXPECT_EQ(clock.now(), t0);  // nothing to close: no pause

  open("region-overlay-3");
  open("region-overlay");
  EXPECT_TRUE(ensure(g, clock).ok());
  EXPECT_EQ(clock.now() - t0, 50ms);
  EXPECT_TRUE(overlay_windows().empty());
}

// With respawn set, every destroyed overlay comes straight back. The check gives up after 20
// pauses of 50 ms, which is 1000 ms in total.
TEST_F(MainThread, OverlaysThatNeverGoAwayFailAfterTwentyChecks) {
  uint64_t g = *lock_overlay_startup();
  open("region-overlay-1");
  respawn = true;
  auto t0 = clock.now();
  auto s = ensure(g, clock);
  respawn = false;
  EXPECT_EQ(s.error(), "Overlay windows still exist after 20 cleanup attempts");
  EXPECT_EQ(clock.now() - t0, 20 * 50ms);
}

// Cancelling during the third pause makes the next check return kStartupCancelled, so exactly
// three pauses happen.
TEST_F(MainThread, ACancelDuringTheChecksStopsThem) {
  uint64_t g = *lock_overlay_startup();
  open("region-overlay-1");
  respawn = true;
  HookClock hook;
  int pauses = 0;
  hook.on_sleep = [&] {
    if (++pauses == 3) cancel_overlay_startup();
  };
  EXPECT_EQ(ensure(g, hook).error(), kStartupCancelled);
  respawn = false;
  EXPECT_EQ(pauses, 3);
}

// A restore carrying a superseded generation changes nothing. A restore with the current
// generation advances it, closes the overlays, clears the store, and shows and focuses the main
// window.
TEST_F(MainThread, RestoreActsOnlyForTheCurrentStartup) {
  auto c = start(CaptureAction::Region);
  open("region-overlay-0");
  insert_overlay_entry("region-overlay-0", {"data:,", std::nullopt, c});
  ASSERT_TRUE(fake().window("main")->hide().ok());

  uint64_t superseded = *lock_overlay_startup();
  cancel_overlay_startup();
  off_main([&] { restore_after_overlay_failure(*f->app, superseded); });
  EXPECT_EQ(overlay_windows().size(), 1u);
  EXPECT_EQ(lock_overlay_registry()->size(), 1u);
  EXPECT_FALSE(main_visible());

  uint64_t current = *lock_overlay_startup();
  off_main([&] { restore_after_overlay_failure(*f->app, current); });
  EXPECT_EQ(*lock_overlay_startup(), current + 1);
  EXPECT_TRUE(overlay_windows().empty());
  EXPECT_TRUE(lock_overlay_registry()->empty());
  EXPECT_TRUE(main_visible());
  EXPECT_TRUE(fake().window("main")->state().focused);
}

TEST_F(MainThread, RestoreWithoutAMainWindowStillClearsTheOverlays) {
  auto c = start(CaptureAction::Region);
  open("region-overlay-0");
  insert_overlay_entry("region-overlay-0", {"data:,", std::nullopt, c});
  // Existing comment covers why; the thumbnail window lets main be destroyed without ending the
  // loop.
  open("thumbnail");  // keeps the application from ending with its last window
  ASSERT_TRUE(fake().window("main")->destroy().ok());
  uint64_t current = *lock_overlay_startup();
  off_main([&] { restore_after_overlay_failure(*f->app, current); });
  EXPECT_TRUE(overlay_windows().empty());
  EXPECT_TRUE(lock_overlay_registry()->empty());
}

// The close finds no overlay and returns false, but it still drops the ready listener: a later
// event is not heard and the slot is empty.
TEST_F(MainThread, ClosingWithNoOverlayStillDropsTheReadyListener) {
  int heard = 0;
  set_overlay_ready_listener(f->app->listen("overlay-window-ready", [&](const shell::Event&) { ++heard; }));
  EXPECT_FALSE(off_main([&] { return close_overlay_windows_on_main_thread(*f->app); }).value());
  f->app->emit("overlay-window-ready", nullptr);
  EXPECT_EQ(heard, 0);
  EXPECT_FALSE(lock_overlay_ready_listener_slot()->has_value());
}

TEST_F(MainThread, TheRoundTripFailsWhenTheLoopIsGoneAndIsRefusedOnTheMainThread) {
  // Pumping makes this thread the main thread, so the blocking round trip is refused here. After
  // end_loop, a call from another thread fails because nothing runs the work.
  fake().pump();  // this thread is now the main thread
  EXPECT_EQ(run_on_main_thread_and_wait(*f->app, [] { return Status{}; }).error(),
            "run_on_main_thread_and_wait called on the main thread");
  fake().end_loop();
  auto s = std::async(std::launch::async, [&] { return run_on_main_thread_and_wait(*f->app, [] { return Status{}; }); });
  EXPECT_EQ(s.get().error(), "Main thread operation did not complete");
}

}  // namespace
}  // namespace qv::overlay
