/*
 * Tests the monitor records and lookups. It checks MonitorInfo's JSON form, get_monitors'
 * defaults, how list_monitors_with_dpi matches toolkit monitors to monitors for their scale
 * factors, which monitor is picked under the cursor, and usable_scale_factor. Each test sets
 * monitors, toolkit monitors and the cursor directly on a FakeScreen.
 */
#include "screenshot/monitors.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/fake/screen_fake.h"

namespace qv::screenshot {
namespace {

using platform::FakeScreen;
using platform::ScreenMonitor;
using platform::ToolkitMonitor;

ScreenMonitor monitor(uint32_t id, int32_t x, int32_t y, uint32_t w, uint32_t h, bool primary = false) {
  return {id, "M" + std::to_string(id), x, y, w, h, primary};
}

TEST(MonitorInfo, WritesTheRecordInItsKeyOrderWithShortestFactors) {
  // The name holds quotes, so escaping shows in the expected text. Keys come out in a fixed order,
  // 1.25 is written in its shortest form, and NaN becomes null.
  MonitorInfo m{7, "DP-\"1\"", 2560, 1440, -2560, 0, true, 1.0};
  EXPECT_EQ(to_json(m).dump(),
            R"({"id":7,"name":"DP-\"1\"","width":2560,"height":1440,"x":-2560,"y":0,"is_primary":true,"scale_factor":1.0})");
  m.scale_factor = 1.25;
  EXPECT_EQ(to_json(m)["scale_factor"].dump(), "1.25");
  m.scale_factor = NAN;
  EXPECT_TRUE(to_json(m)["scale_factor"].is_null());
}

TEST(GetMonitors, AnswersFactorOneAndDefaultsForUnreadableValues) {
  FakeScreen screen;
  // A monitor with only an id comes back with an empty name, zero size and position, and not
  // primary. get_monitors keeps factor 1.0 even though the toolkit lists 1.5.
  screen.set_monitors({monitor(1, 0, 0, 1920, 1080, true), ScreenMonitor{2}});
  screen.set_toolkit_monitors({{"M1", 0, 0, 1920, 1080, 1.5}});
  auto list = get_monitors(screen);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].scale_factor, 1.0);
  const MonitorInfo& blank = (*list)[1];
  EXPECT_EQ(blank.name, "");
  EXPECT_EQ(blank.width, 0u);
  EXPECT_EQ(blank.x, 0);
  EXPECT_FALSE(blank.is_primary);

  screen.fail(platform::ScreenOp::Monitors, "Failed to enumerate monitors: gone");
  EXPECT_EQ(get_monitors(screen).error(), "Failed to enumerate monitors: gone");
  EXPECT_EQ(list_monitors_with_dpi(screen).error(), "Failed to enumerate monitors: gone");
}

TEST(ListMonitorsWithDpi, TakesTheFirstToolkitMonitorWithinNinePixels) {
  struct Case {
    std::vector<ToolkitMonitor> toolkit;
    double want;
  };
  // The monitor sits at (1920,0). A toolkit monitor matches only when both its x and y lie within
  // 9: 1929 matches, but 1930 and y 10 do not. In the fourth case (1915,-4) is 5 and 4 away, and
  // as the first listed it wins. Here 0.0 is passed through and not replaced by 1.0.
  const Case cases[] = {
      {{{"", 1929, 0, 0, 0, 1.5}}, 1.5},                             // 9 apart: a match
      {{{"", 1930, 0, 0, 0, 1.5}}, 1.0},                             // 10 apart: none
      {{{"", 1920, 10, 0, 0, 1.5}}, 1.0},                            // the other axis counts too
      {{{"", 1915, -4, 0, 0, 2.0}, {"", 1920, 0, 0, 0, 1.25}}, 2.0},  // the first listed wins
      {{{"", 1920, 0, 0, 0, 0.0}}, 0.0},                             // used as given
      {{}, 1.0},
  };
  for (const auto& c : cases) {
    FakeScreen screen;
    screen.set_monitors({monitor(1, 1920, 0, 1920, 1080)});
    screen.set_toolkit_monitors(c.toolkit);
    auto list = list_monitors_with_dpi(screen);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ((*list)[0].scale_factor, c.want) << c.toolkit.size();
  }
}

TEST(MonitorUnderCursor, ComparesThePhysicalCursorWithPhysicalRectangles) {
  // The primary renders at 1.5: dividing the rectangles by it (instead of
  // comparing physical with physical) would put (1500, 10) on the second monitor.
  std::vector<ScreenMonitor> monitors = {monitor(1, 0, 0, 1920, 1080, true), monitor(2, 1920, 0, 2560, 1440),
                                         monitor(3, -1280, -1024, 1280, 1024)};
  struct Case {
    int32_t x, y;
    uint32_t want;
  };
  // Edges are half-open. 4479 is the second monitor's last column, while 4480 = 1920+2560 lies on
  // no monitor and falls back to the primary.
  const Case cases[] = {
      {0, 0, 1},      {1500, 10, 1},  {1919, 1079, 1}, {1920, 0, 2},  {4479, 1439, 2},
      {-1, -1, 3},    {-1280, -1024, 3},
      {4480, 0, 1},   // right edge of the second: on none, so the primary
      {100, 1080, 1}, // bottom edge of the first: on none
      {-1, 0, 1},     // right below the third: on none
  };
  FakeScreen screen;
  screen.set_monitors(monitors);
  screen.set_toolkit_monitors({{"", 0, 0, 1920, 1080, 1.5}});
  for (const auto& c : cases) {
    screen.set_cursor(platform::CursorPosition{c.x, c.y});
    auto m = monitor_under_cursor(screen);
    ASSERT_TRUE(m.ok()) << c.x << "," << c.y;
    EXPECT_EQ(m->id, c.want) << c.x << "," << c.y;
    // Every answer is expected to carry factor 1.0, even the primary's, which the toolkit lists at
    // 1.5.
    EXPECT_EQ(m->scale_factor, 1.0);
  }
  screen.set_cursor(platform::CursorPosition{2000, 5});
  // (2000,5) lies on monitor 2, so its 2560 width comes back.
  EXPECT_EQ(monitor_under_cursor(screen)->width, 2560u);
}

TEST(MonitorUnderCursor, FailsWithoutCursorOrAnyFallbackMonitor) {
  FakeScreen screen;
  // The only monitor is not primary, so a cursor off it has nothing to fall back to.
  screen.set_monitors({monitor(1, 0, 0, 100, 100)});
  screen.set_cursor(platform::CursorPosition{500, 500});
  EXPECT_EQ(monitor_under_cursor(screen).error(), "No monitor found");
  screen.set_monitors({});
  EXPECT_EQ(monitor_under_cursor(screen).error(), "No monitor found");
  // Once the cursor can't be read, the cursor failure text is given even though the list is also
  // empty.
  screen.set_cursor(std::nullopt);
  EXPECT_EQ(monitor_under_cursor(screen).error(), "Failed to get cursor position");
}

TEST(UsableScaleFactor, ReplacesEveryUnusableFactorByOne) {
  // Zero, negative, NaN, infinite and the subnormal 1e-310 all become 1.0; a normal positive
  // factor is kept.
  for (double bad : {0.0, -1.5, double(NAN), double(INFINITY), 1e-310}) EXPECT_EQ(usable_scale_factor(bad), 1.0) << bad;
  EXPECT_EQ(usable_scale_factor(1.5), 1.5);
}

}  // namespace
}  // namespace qv::screenshot
