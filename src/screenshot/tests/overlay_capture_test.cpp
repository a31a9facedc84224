/*
 * Tests the overlay captures run on a worker. capture_monitors_on_worker labels and captures every
 * monitor, and capture_single_monitor_on_worker captures one by id. Each record holds the physical
 * monitor, a PNG data URL and logical geometry. It also tests how flush_dwm_with_timeout copes
 * with a flush that hangs. The screens are shared FakeScreens, so calls per ScreenOp can be
 * counted and hooks put before them.
 */
#include "screenshot/overlay_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>

#include "screenshot/tests/png_helpers.h"

namespace qv::screenshot {
namespace {

using platform::FakeScreen;
using platform::ScreenMonitor;
using platform::ScreenOp;
using platform::ScreenRect;

ScreenMonitor monitor(uint32_t id, int32_t x, int32_t y, uint32_t w, uint32_t h) {
  // Monitor 1 is always the primary in these tests.
  return {id, "M" + std::to_string(id), x, y, w, h, id == 1};
}

std::shared_ptr<FakeScreen> screen_with(std::vector<ScreenMonitor> monitors) {
  auto screen = std::make_shared<FakeScreen>();
  screen->set_monitors(std::move(monitors));
  return screen;
}

TEST(OverlayCapture, LabelsUpToEightMonitorsInOrderAndRefusesANinth) {
  std::vector<ScreenMonitor> monitors;
  // Eight 16x8 monitors side by side, monitor i+1 at x 16·i. Labels use the zero-based index while
  // ids start at 1.
  for (uint32_t i = 0; i < 8; ++i) monitors.push_back(monitor(i + 1, int32_t(i) * 16, 0, 16, 8));
  auto screen = screen_with(monitors);
  auto records = capture_monitors_on_worker(screen);
  ASSERT_TRUE(records.ok()) << records.error();
  ASSERT_EQ(records->size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ((*records)[i].label, "region-overlay-" + std::to_string(i));
    EXPECT_EQ((*records)[i].monitor.id, i + 1);
    image::RgbaImage img = testing::decode_base64_png((*records)[i].image_data_url);
    EXPECT_TRUE(testing::shows_desktop(img, 0, 0, int32_t(i) * 16, 0));
  }
  // Capturing all eight is expected to flush only once.
  EXPECT_EQ(screen->calls(ScreenOp::Flush), 1);

  monitors.push_back(monitor(9, 128, 0, 16, 8));
  screen->set_monitors(monitors);
  // Nine is refused with the count in the text, and an empty list gives its own failure.
  EXPECT_EQ(capture_monitors_on_worker(screen).error(), "Too many monitors (9). Max supported is 8");
  screen->set_monitors({});
  EXPECT_EQ(capture_monitors_on_worker(screen).error(), "No monitors found");
}

TEST(OverlayCapture, DividesPhysicalGeometryByTheUsableFactor) {
  for (double factor : {1.5, 0.0, -2.0, double(NAN)}) {
    auto screen = screen_with({monitor(1, 0, 0, 64, 48), monitor(2, 1920, 0, 2560, 1440)});
    screen->set_toolkit_monitors({{"", 0, 0, 64, 48, 1.0}, {"", 1920, 0, 2560, 1440, factor}});
    screen->set_capture([](const ScreenRect& r) { return Result<image::RgbaImage>(image::RgbaImage(r.width, r.height)); });
    auto records = capture_monitors_on_worker(screen);
    ASSERT_TRUE(records.ok()) << records.error();
    const OverlayMonitorCapture& r = (*records)[1];
    // Only 1.5 is usable; 0, -2 and NaN fall back to 1.0. With 1.5, the logical x is 1920/1.5=1280
    // and the width 2560/1.5≈1706.67, while the monitor record stays physical.
    double s = factor == 1.5 ? 1.5 : 1.0;
    EXPECT_DOUBLE_EQ(r.logical_x, 1920 / s) << factor;
    EXPECT_DOUBLE_EQ(r.logical_y, 0);
    EXPECT_DOUBLE_EQ(r.logical_width, 2560 / s);
    EXPECT_DOUBLE_EQ(r.logical_height, 1440 / s);
    EXPECT_EQ(r.monitor.x, 1920);
    EXPECT_EQ(r.monitor.width, 2560u);
    EXPECT_EQ(r.monitor.height, 1440u);
  }
}

TEST(OverlayCapture, DropsEverythingWhenOneMonitorFails) {
  auto screen = screen_with({monitor(1, 0, 0, 16, 8), monitor(2, 16, 0, 16, 8)});
  screen->set_capture([](const ScreenRect& r) -> Result<image::RgbaImage> {
    if (r.x == 16) return Err_text("BadMatch");
    return image::RgbaImage(r.width, r.height);
  });
  // One failed capture fails the whole call with the bare capture text, without the monitor-name
  // prefix that the combined image adds.
  EXPECT_EQ(capture_monitors_on_worker(screen).error(), "BadMatch");
}

TEST(SingleMonitorOverlayCapture, FindsTheMonitorAndFallsBackToFactorOne) {
  auto screen = screen_with({monitor(1, 0, 0, 64, 48), monitor(2, -30, 10, 30, 20)});
  screen->set_toolkit_monitors({{"", -30, 10, 30, 20, 2.0}});
  auto record = capture_single_monitor_on_worker(screen, 2);
  ASSERT_TRUE(record.ok()) << record.error();
  EXPECT_EQ(record->label, "region-overlay");
  // Factor 2.0 halves x -30 to -15 and width 30 to 15, while the captured image stays 30 pixels
  // wide.
  EXPECT_DOUBLE_EQ(record->logical_x, -15);
  EXPECT_DOUBLE_EQ(record->logical_width, 15);
  EXPECT_EQ(record->monitor.x, -30);
  image::RgbaImage img = testing::decode_base64_png(record->image_data_url);
  EXPECT_EQ(img.width, 30u);
  EXPECT_TRUE(testing::shows_desktop(img, 0, 0, -30, 10));

  screen->set_toolkit_monitors({});  // no longer listed by the toolkit
  // With no toolkit entry the factor is 1.0, so the logical x equals the physical -30.
  EXPECT_DOUBLE_EQ(capture_single_monitor_on_worker(screen, 2)->logical_x, -30);

  int before = screen->calls(ScreenOp::Capture);
  EXPECT_EQ(capture_single_monitor_on_worker(screen, 77).error(), "Monitor not found");
  // An unknown id must fail before any capture, which an unchanged Capture count shows.
  EXPECT_EQ(screen->calls(ScreenOp::Capture), before);
}

TEST(FlushDwmWithTimeout, GoesOnWithoutWaitingForAStuckFlush) {
  auto screen = screen_with({});
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  // The hook blocks the flush until released. It captures the shared future and flag by value, so
  // both stay alive if the flush ends after the test's locals are gone.
  screen->before(ScreenOp::Flush, [released, finished] {
    released.wait();
    *finished = true;
  });
  ::testing::internal::CaptureStderr();
  flush_dwm_with_timeout(screen);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(*finished);
  // flush_dwm_with_timeout must return while the hook still waits, and log exactly this line.
  EXPECT_EQ(err, "[overlay] DwmFlush timed out after 100ms; continuing with overlay prep\n");
  // Releasing lets the blocked flush end instead of waiting forever.
  release->set_value();

  // With no hook the flush finishes in time and nothing is logged.
  screen->before(ScreenOp::Flush, nullptr);
  ::testing::internal::CaptureStderr();
  flush_dwm_with_timeout(screen);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace qv::screenshot
