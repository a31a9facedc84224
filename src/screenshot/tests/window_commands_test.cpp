/*
 * Drives the two window-picker commands through a CommandFixture over the fake screen, first for
 * their answers and errors, then for how the capture worker registry gates them. A Latch hooked
 * before a screen operation keeps a worker busy for as long as a test needs. holder and
 * wait_until_ended poll the registry so a test can see which worker holds a family and when it is
 * gone, and the timeout test steps a manual clock that the arms' waits sleep on.
 */
#include "screenshot/window_commands.h"

#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "capture/worker/capture_worker_registry.h"
#include "screenshot/tests/command_fixture.h"
#include "screenshot/tests/png_helpers.h"

namespace qv::screenshot {
namespace {

using command::Mode;
using platform::FakeWindow;
using platform::ScreenOp;
using testing::CommandFixture;
using testing::Latch;

// Both commands are routed as Async, and each fixture gets a fresh map.
std::map<std::string, testing::Route> routes() {
  return {{"get_windows", {Mode::Async, get_windows_arm}},
          {"get_window_thumbnail", {Mode::Async, get_window_thumbnail_arm}}};
}

// A visible "Viewer" window with pid 7, framed at (10, 20); callers vary only the id, the title
// and the size.
FakeWindow window(uint32_t id, std::string title, uint32_t w = 400, uint32_t h = 300) {
  platform::ScreenWindow sw;
  sw.id = id;
  sw.visible = true;
  sw.class_name = "Viewer";
  sw.title = std::move(title);
  sw.pid = 7;
  sw.frame = platform::ScreenRect{10, 20, w, h};
  return {sw, "Viewer", std::nullopt};
}

// The worker holding the family, once the registry has admitted one (other
// than a predecessor that is still bound).
capture::CaptureWorkerId holder(const capture::CaptureFamily& family,
                                std::optional<capture::CaptureWorkerId> predecessor = std::nullopt) {
  // Polls for about two seconds in 1 ms steps and skips an id equal to the predecessor, so a new
  // worker is awaited while the old one is still bound.
  for (int i = 0; i < 2000; ++i) {
    auto id = capture::capture_worker_registry()->worker_for_family(family);
    if (id && id != predecessor) return *id;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // On timeout the test fails and a default id is returned, so later text comparisons fail too.
  ADD_FAILURE() << "no worker admitted";
  return {};
}

// Waits until the family's worker has ended and been filed by the reaper.
void wait_until_ended(const capture::CaptureFamily& family) {
  for (int i = 0; i < 5000; ++i) {
    auto id = capture::capture_worker_registry()->worker_for_family(family);
    // Done once the registry names no worker for the family or already has a status for that
    // worker.
    if (!id || capture::capture_worker_registry()->capture_worker_status(*id)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "worker did not end";
}

TEST(WindowCommands, ListWindowsAndRenderThumbnails) {
  CommandFixture f(routes());
  f.screen->set_windows({window(1, "Report"), window(2, "Photo", 1920, 1080)});
  auto list = f.call("get_windows");
  ASSERT_TRUE(list.ok()) << list.error_text();
  ASSERT_TRUE(list.value.is_array());
  EXPECT_EQ(list.value.size(), 2u);
  EXPECT_EQ(list.value[1]["title"], "Photo");

  // The 1920 × 1080 window at maxSize 200 gives 200 × 112, because 1080 × 200 / 1920 is 112.5 and
  // is truncated.
  auto thumb = f.call("get_window_thumbnail", {{"windowId", 2}, {"maxSize", 200}});
  ASSERT_TRUE(thumb.ok()) << thumb.error_text();
  image::RgbaImage img = testing::decode_base64_png(thumb.value.get<std::string>());
  EXPECT_EQ(img.width, 200u);
  EXPECT_EQ(img.height, 112u);

  // Id 99 was never seeded, and without maxSize the argument reader refuses the call before any
  // capture starts.
  EXPECT_EQ(f.call("get_window_thumbnail", {{"windowId", 99}, {"maxSize", 200}}).error_text(), "Window not found");
  EXPECT_EQ(f.call("get_window_thumbnail", {{"windowId", 2}}).error_text(),
            "invalid args `maxSize` for command `get_window_thumbnail`: command get_window_thumbnail missing "
            "required key maxSize");
  f.screen->set_windows({});
  EXPECT_EQ(f.call("get_windows").value.dump(), "[]");
  f.screen->fail(ScreenOp::Windows, "X display connection failed");
  EXPECT_EQ(f.call("get_windows").error_text(), "X display connection failed");
}

TEST(WindowCommands, RefuseASecondThumbnailOfTheSameWindowWhileTheFirstRuns) {
  CommandFixture f(routes());
  f.screen->set_windows({window(31, "A"), window(32, "B")});
  Latch latch;
  auto calls = std::make_shared<std::atomic<int>>(0);
  // The counter makes only the first capture wait on the latch, so the later calls run through at
  // once.
  f.screen->before(ScreenOp::CaptureWindow, [calls, hold = latch.hook()] {
    if (calls->fetch_add(1) == 0) hold();  // only the first capture is held
  });
  auto first = f.invoke("get_window_thumbnail", {{"windowId", 31}, {"maxSize", 80}});
  auto family = capture::CaptureFamily::window_thumbnail(31);
  // The spin below waits until the admitted worker is inside the held capture.
  capture::CaptureWorkerId busy = holder(family);
  while (calls->load() == 0) std::this_thread::yield();

  auto second = f.call("get_window_thumbnail", {{"windowId", 31}, {"maxSize", 80}});
  // The refusal names the busy worker, and families are per window id, so window 32's thumbnail
  // still runs.
  EXPECT_EQ(second.error_text(), "Loading window preview is already in progress (" + busy.str() + ")");
  // Another window's thumbnail is not held up.
  EXPECT_TRUE(f.call("get_window_thumbnail", {{"windowId", 32}, {"maxSize", 80}}).ok());

  latch.release();
  EXPECT_TRUE(first->wait().ok());
  EXPECT_TRUE(f.call("get_window_thumbnail", {{"windowId", 31}, {"maxSize", 80}}).ok());
}

TEST(WindowCommands, TimeOutWithTheTextForAWorkerThatStillRunsOrThatEnded) {
  // With WaitForAdvance the arm's waits sleep until the test advances the clock, so
  // wait_for_sleepers marks the point where a wait has begun.
  auto clock = std::make_shared<ManualClock>(ManualClock::SleepMode::WaitForAdvance);
  CommandFixture f(routes(), [clock](shell::Builder& b) { b.manage<Clock>(clock); });
  f.screen->set_windows({window(1, "Report")});
  auto family = capture::CaptureFamily::window_list();

  // Still running after the grace.
  Latch stuck;
  f.screen->before(ScreenOp::Windows, stuck.hook());
  auto call = f.invoke("get_windows");
  capture::CaptureWorkerId id = holder(family);
  clock->wait_for_sleepers(1);
  // The 9 seconds pass the 8-second wait. When the arm sleeps again in the grace, 3 more seconds
  // end it while the worker still runs, and the error reports termination as pending.
  clock->advance(std::chrono::seconds(9));
  clock->wait_for_sleepers(1);
  clock->advance(std::chrono::seconds(3));
  EXPECT_EQ(call->wait().error_text(),
            "Loading window list timed out after 8 seconds; worker termination is pending (" + id.str() + ")");
  // Until it ends, the family stays busy.
  auto busy = f.invoke("get_windows");
  // While the stuck worker lives, the family stays refused under that worker's id.
  EXPECT_EQ(busy->wait().error_text(), "Loading window list is already in progress (" + id.str() + ")");
  stuck.release();
  wait_until_ended(family);

  // Ending inside the grace after the stop request.
  Latch slow;
  f.screen->before(ScreenOp::Windows, slow.hook());
  call = f.invoke("get_windows");  // reclaims the ended worker first
  // The predecessor id keeps holder from returning the ended worker before the new one is
  // admitted.
  id = holder(family, id);
  clock->wait_for_sleepers(1);
  clock->advance(std::chrono::seconds(9));
  clock->wait_for_sleepers(1);
  // This worker ends while the arm sleeps in the grace, so the last advance leaves only the
  // timeout text.
  slow.release();
  wait_until_ended(family);
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(call->wait().error_text(), "Loading window list timed out after 8 seconds");

  f.screen->before(ScreenOp::Windows, nullptr);
  clock.reset();
}

}  // namespace
}  // namespace qv::screenshot
