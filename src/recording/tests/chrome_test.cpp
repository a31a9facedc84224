/*
 * Tests how the recording chrome is placed and how its commands manage windows. First
 * toolbar_position, border_rects and monitor_for_point are checked against hand-worked
 * coordinates. Then the toolbar and border commands run by name through a command fixture over a
 * fake screen and app. The numbers show the rules: physical pixels are divided by the monitor's
 * scale, the toolbar keeps a 12 px gap to the region and an 8 px margin inside the monitor, and
 * border bars lie 2 px outside the region.
 */
#include "recording/chrome_placement.h"

#include <gtest/gtest.h>

#include "recording/recording_commands.h"
#include "screenshot/tests/command_fixture.h"
#include "shell/fake/fake_window.h"

namespace qv::recording {
namespace {

using command::Mode;
using screenshot::MonitorInfo;

MonitorInfo monitor(int32_t x, int32_t y, uint32_t w, uint32_t h, bool primary = false) {
  MonitorInfo m;
  m.x = x;
  m.y = y;
  m.width = w;
  m.height = h;
  m.is_primary = primary;
  return m;
}

TEST(ChromePlacement, ToolbarBelowAboveOrInsideTheMonitor) {
  const MonitorInfo m = monitor(0, 0, 1920, 1080, true);
  struct Case {
    PhysicalRegion region;
    double scale, width;
    shell::LogicalPosition at;
  };
  // First case worked: at scale 1.5 the region is x 200, width 400 and bottom 300 in logical
  // units, so x = 200 + 200 − 160 = 240 and y = 300 + 12 = 312. The later cases imply a toolbar
  // height of 52. With no room below, it goes above (900 − 12 − 52). With room on neither side, it
  // sits 8 px above the monitor's bottom. A centred x outside the margins is pulled to 8 or to
  // 1920 − 400 − 8.
  const Case cases[] = {
      {{300, 150, 600, 300}, 1.5, 320, {240, 312}},          // centred, 12 px below
      {{300, 900, 600, 180}, 1.0, 400, {400, 900 - 12 - 52}},  // touching the bottom: above
      {{300, 0, 600, 1080}, 1.0, 400, {400, 1080 - 8 - 52}},   // full height: over the region
      {{0, 100, 50, 50}, 1.0, 400, {8, 162}},                  // near the left edge
      {{1900, 100, 20, 50}, 1.0, 400, {1920 - 400 - 8, 162}},  // near the right edge
  };
  for (const auto& c : cases) {
    auto at = toolbar_position(m, c.scale, c.region, c.width);
    EXPECT_DOUBLE_EQ(at.x, c.at.x) << c.region.x << "," << c.region.y;
    EXPECT_DOUBLE_EQ(at.y, c.at.y) << c.region.x << "," << c.region.y;
  }
  // A monitor too small for the toolbar keeps it at its top-left margin.
  auto tiny = toolbar_position(monitor(100, 50, 200, 40), 1.0, {120, 60, 10, 10}, 400);
  EXPECT_DOUBLE_EQ(tiny.x, 108);
  EXPECT_DOUBLE_EQ(tiny.y, 58);
}

TEST(ChromePlacement, BorderBarsAndMonitorChoice) {
  // Bars come top, bottom, left, right. Each is 2 thick and outside the region, so the horizontal
  // bars start at 98 and span 200 + 2 × 2 = 204.
  auto bars = border_rects({100, 100, 200, 50}, 1.0);
  ASSERT_EQ(bars.size(), 4u);
  const double expect[4][4] = {{98, 98, 204, 2}, {98, 150, 204, 2}, {98, 100, 2, 50}, {300, 100, 2, 50}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(bars[i].position.x, expect[i][0]) << i;
    EXPECT_DOUBLE_EQ(bars[i].position.y, expect[i][1]) << i;
    EXPECT_DOUBLE_EQ(bars[i].size.width, expect[i][2]) << i;
    EXPECT_DOUBLE_EQ(bars[i].size.height, expect[i][3]) << i;
  }
  std::vector<MonitorInfo> ms{monitor(0, 0, 100, 100), monitor(100, 0, 100, 100, true)};
  EXPECT_EQ(monitor_for_point(ms, 99.5, 10), &ms[0]);
  EXPECT_EQ(monitor_for_point(ms, 100, 10), &ms[1]);  // the left edge belongs to the monitor
  EXPECT_EQ(monitor_for_point(ms, 500, 500), &ms[1]);  // on none: the primary
  // With no primary, a point on no monitor falls back to the first in the list.
  ms[1].is_primary = false;
  EXPECT_EQ(monitor_for_point(ms, 500, 500), &ms[0]);
  EXPECT_EQ(monitor_for_point({}, 0, 0), nullptr);
}

// Each chrome command is routed as a synchronous call to its arm, which the fixture invokes by
// name.
std::map<std::string, screenshot::testing::Route> chrome_routes() {
  return {{"show_recording_toolbar", {Mode::Sync, show_recording_toolbar_arm}},
          {"show_scrolling_toolbar", {Mode::Sync, show_scrolling_toolbar_arm}},
          {"close_scrolling_toolbar", {Mode::Sync, close_scrolling_toolbar_arm}},
          {"show_recording_border", {Mode::Sync, show_recording_border_arm}},
          {"close_recording_border", {Mode::Sync, close_recording_border_arm}}};
}

TEST(ChromeWindows, ToolbarAndBorderAreReplacedNotAddedAndCloseAlwaysSucceeds) {
  screenshot::testing::CommandFixture f(chrome_routes());
  // Monitor B starts at physical 1920 at scale 2, so its logical left edge is 960. The region at
  // physical x 2020 lies on it, 100 physical or 50 logical px in.
  f.screen->set_monitors({{1, "A", 0, 0, 1920, 1080, true}, {2, "B", 1920, 0, 1280, 1024, false}});
  f.screen->set_toolkit_monitors({{"A", 0, 0, 1920, 1080, 1.0}, {"B", 1920, 0, 1280, 1024, 2.0}});
  Json region{{"regionX", 2020}, {"regionY", 100}, {"regionWidth", 400}, {"regionHeight", 200}};
  ASSERT_TRUE(f.call("show_scrolling_toolbar", region).ok());
  ASSERT_TRUE(f.call("show_scrolling_toolbar", region).ok());
  auto labels = f.app->window_labels();
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "scrolling-toolbar"), 1);
  auto toolbar = std::dynamic_pointer_cast<shell::fake::FakeWindow>(f.app->get_window("scrolling-toolbar"));
  ASSERT_TRUE(toolbar);
  const auto& o = toolbar->options();
  // On the second monitor at scale 2 (logical left edge 960): centred under
  // the region would be 910, so it is kept 8 px inside the monitor.
  EXPECT_DOUBLE_EQ(o.position->x, 960 + 8);
  // Logical y: 100 / 2 = 50, plus the region's logical height 200 / 2 = 100, plus the 12 px gap.
  EXPECT_DOUBLE_EQ(o.position->y, 50 + 100 + 12);
  EXPECT_DOUBLE_EQ(o.size.width, 400);
  EXPECT_EQ(o.url, "scrolling-toolbar.html");
  EXPECT_TRUE(o.transparent && o.always_on_top && o.skip_taskbar);
  EXPECT_FALSE(o.focus || o.decorations || o.resizable || o.shadow);

  ASSERT_TRUE(f.call("show_recording_border", region).ok());
  auto top = std::dynamic_pointer_cast<shell::fake::FakeWindow>(f.app->get_window("recording-border-top"));
  ASSERT_TRUE(top);
  // The region's logical x is 960 + 50 = 1010. The top bar starts 2 left of it and is 200 / 2 + 2
  // × 2 = 204 wide.
  EXPECT_DOUBLE_EQ(top->options().position->x, 1010 - 2);
  EXPECT_DOUBLE_EQ(top->options().size.width, 204);
  EXPECT_FALSE(top->options().transparent);
  EXPECT_EQ(top->options().url, "recording-border.html");

  ASSERT_TRUE(f.call("close_recording_border").ok());
  ASSERT_TRUE(f.call("close_recording_border").ok());
  ASSERT_TRUE(f.call("close_scrolling_toolbar").ok());
  // rfind from position 0 can only match at the start, so this asserts that no remaining label
  // begins with recording-border.
  for (const auto& label : f.app->window_labels()) EXPECT_EQ(label.rfind("recording-border", 0), std::string::npos);
  EXPECT_FALSE(f.app->get_window("scrolling-toolbar"));

  // With no monitors, each show command fails with its own text.
  f.screen->set_monitors({});
  EXPECT_EQ(f.call("show_scrolling_toolbar", region).error_text(), "No monitor found for recording toolbar");
  EXPECT_EQ(f.call("show_recording_border", region).error_text(), "No monitor found for recording border");
  EXPECT_FALSE(f.call("show_recording_toolbar", {{"regionX", 1.5}}).ok());
}

}  // namespace
}  // namespace qv::recording
