// The screen service and the capture code on a real two-monitor X server
// (Xorg with the dummy driver, openbox as window manager). Test windows are
// shown by a helper process; results are checked against what the server's
// own tools (xwininfo, ImageMagick's import) report.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "image/png.h"
#include "platform/x11/screen_x11.h"
#include "platform/x11/tests/test_display.h"
#include "screenshot/image_captures.h"
#include "screenshot/monitors.h"
#include "screenshot/tests/png_helpers.h"
#include "screenshot/window_list.h"

namespace qv::platform::x11 {
namespace {

using screenshot::testing::decode_base64_png;
using testing::TestDisplay;
using testing::TestWindows;

// The helper's path comes from the QV_TEST_WINDOWS_HELPER macro, which the build defines.
std::string helper_path() { return QV_TEST_WINDOWS_HELPER; }

// One Xorg server with openbox and one screen service are shared by every test in the suite. Each
// test's TestWindows ends its helper when it goes out of scope, so windows do not carry over into
// the next test.
class RealScreen : public ::testing::Test {
 protected:
  // On failure the reason goes to failure_ and screen_ stays null, so SetUp fails every test with
  // that reason.
  static void SetUpTestSuite() {
    auto d = TestDisplay::start(/*window_manager=*/true);
    if (!d.ok()) {
      failure_ = d.error();
      return;
    }
    // The display is kept as a raw static pointer and deleted in TearDownTestSuite.
    display_ = std::move(*d).release();
    // Both toolkit monitor callbacks report nothing, so the service has to find the monitors from
    // the X server alone.
    auto s = make_x11_screen({display_->name(), [] { return std::vector<ToolkitMonitor>{}; },
                              [] { return std::optional<ToolkitMonitor>{}; }});
    if (!s.ok()) {
      failure_ = s.error();
      return;
    }
    // The shared_ptr lives on the heap behind a static raw pointer so teardown can destroy it
    // explicitly, before the display.
    screen_ = new std::shared_ptr<ScreenService>(*s);
  }
  // The screen service is released before its X server is ended.
  static void TearDownTestSuite() {
    delete screen_;
    screen_ = nullptr;
    delete display_;
    display_ = nullptr;
  }
  // The servers and tools these tests need are installed wherever they run,
  // so a server that does not start is a fault, never a reason to skip.
  void SetUp() override { ASSERT_TRUE(screen_) << "the test X server did not start: " << failure_; }
  ScreenService& screen() { return **screen_; }
  const std::string& display() { return display_->name(); }

  // Returns null after a non-fatal failure, and callers then ASSERT_TRUE on the result.
  std::unique_ptr<TestWindows> show(const std::vector<std::string>& specs) {
    auto w = TestWindows::show(helper_path(), display(), specs);
    EXPECT_TRUE(w.ok()) << (w.ok() ? "" : w.error());
    return w.ok() ? std::move(*w) : nullptr;
  }

  static inline TestDisplay* display_ = nullptr;
  static inline std::shared_ptr<ScreenService>* screen_ = nullptr;
  static inline std::string failure_;
};

// A rectangle in root coordinates with a 0xRRGGBB colour.
struct Paint {
  int x, y, w, h;
  uint32_t rgb;
};

// What the desktop looks like at (x, y) after painting the rectangles in order.
uint32_t painted(const std::vector<Paint>& paints, int x, int y, uint32_t background) {
  // Later paints overwrite earlier ones, so this assumes each later spec's window ends up stacked
  // above the earlier ones.
  uint32_t c = background;
  for (const auto& p : paints)
    if (x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h) c = p.rgb;
  return c;
}

uint32_t rgb_at(const image::RgbaImage& img, uint32_t c, uint32_t r) {
  const uint8_t* p = img.at(c, r);
  // Packs RGB and ignores alpha; bytes (0x20, 0x40, 0x80) give 0x204080.
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

std::vector<std::string> specs_of(const std::vector<Paint>& paints) {
  std::vector<std::string> out;
  char buf[128];
  for (size_t i = 0; i < paints.size(); ++i) {
    const auto& p = paints[i];
    // Index 1, {1920, 0, 1, 1080, 0xff0000}, gives "paint1 1920 0 1 1080 ff0000 o".
    std::snprintf(buf, sizeof buf, "paint%zu %d %d %d %d %06x o", i, p.x, p.y, p.w, p.h, p.rgb);
    out.push_back(buf);
  }
  return out;
}

// The second monitor covered by a base colour with marks at its corners and
// edges, so an off-by-one in position or size shows.
const std::vector<Paint> kSecondMonitor = {
    {1920, 0, 1920, 1080, 0x204080}, {1920, 0, 1, 1080, 0xff0000},   {3839, 0, 1, 1080, 0x00ff00},
    {1920, 0, 1920, 1, 0xffff00},    {1920, 1079, 1920, 1, 0x00ffff}, {2500, 300, 321, 123, 0xff00ff},
    {1900, 500, 40, 40, 0x808080},  // straddles both monitors
};

// The expected layout is the one TestDisplay::start sets with xrandr: DUMMY0 primary at the
// origin, DUMMY1 just to its right.
TEST_F(RealScreen, ListsBothMonitorsWithTheirGeometry) {
  auto monitors = screenshot::get_monitors(screen());
  ASSERT_TRUE(monitors.ok()) << monitors.error();
  ASSERT_EQ(monitors->size(), 2u);
  const auto& a = (*monitors)[0];
  const auto& b = (*monitors)[1];
  EXPECT_EQ(a.name, "DUMMY0");
  EXPECT_TRUE(a.is_primary);
  EXPECT_EQ(std::tie(a.x, a.y, a.width, a.height), std::make_tuple(0, 0, 1920u, 1080u));
  EXPECT_EQ(b.name, "DUMMY1");
  EXPECT_FALSE(b.is_primary);
  EXPECT_EQ(std::tie(b.x, b.y, b.width, b.height), std::make_tuple(1920, 0, 1920u, 1080u));
  EXPECT_NE(a.id, b.id);
  // Ids stay the same from one listing to the next.
  EXPECT_EQ((*screenshot::get_monitors(screen()))[1].id, b.id);
}

TEST_F(RealScreen, CapturesExactlyTheSecondMonitorsPixels) {
  auto windows = show(specs_of(kSecondMonitor));
  ASSERT_TRUE(windows);
  auto monitors = *screenshot::get_monitors(screen());
  auto b64 = screenshot::capture_monitor_image(screen(), monitors[1].id);
  ASSERT_TRUE(b64.ok()) << b64.error();
  image::RgbaImage img = decode_base64_png(*b64);
  ASSERT_EQ(img.width, 1920u);
  ASSERT_EQ(img.height, 1080u);
  size_t wrong = 0;
  // Every pixel is compared with the expected desktop, using black where nothing is painted. The
  // grey square at x 1900 shows here only as columns 1920 to 1939.
  for (uint32_t r = 0; r < 1080; ++r)
    for (uint32_t c = 0; c < 1920; ++c)
      if (rgb_at(img, c, r) != painted(kSecondMonitor, 1920 + int(c), int(r), 0)) ++wrong;
  EXPECT_EQ(wrong, 0u);
  // The captured image is expected to be fully opaque.
  EXPECT_EQ(img.at(0, 0)[3], 255);

  // ImageMagick reads the same pixels off the server.
  auto tool = testing::run_tool(display(), {"import", "-window", "root", "-crop", "1920x1080+1920+0", "png:-"});
  ASSERT_TRUE(tool);
  // run_tool returns the PNG bytes from the tool's stdout as a string.
  auto theirs = image::decode_png(std::span(reinterpret_cast<const uint8_t*>(tool->data()), tool->size()));
  ASSERT_TRUE(theirs.ok()) << theirs.error();
  ASSERT_EQ(theirs->width, 1920u);
  size_t differ = 0;
  for (uint32_t r = 0; r < 1080; ++r)
    for (uint32_t c = 0; c < 1920; ++c) differ += rgb_at(img, c, r) != rgb_at(*theirs, c, r);
  EXPECT_EQ(differ, 0u);
}

TEST_F(RealScreen, CombinedCaptureCoversTheUnionOfBothMonitors) {
  std::vector<Paint> paints = kSecondMonitor;
  // These paints cover the first monitor and add a square across the monitor edge, spanning x 1910
  // to 1929 and y 10 to 29.
  paints.push_back({0, 0, 1920, 1080, 0x102030});
  paints.push_back({1910, 10, 20, 20, 0xabcdef});
  auto windows = show(specs_of(paints));
  ASSERT_TRUE(windows);
  auto b64 = screenshot::capture_all_monitors_combined_image(screen());
  ASSERT_TRUE(b64.ok()) << b64.error();
  image::RgbaImage img = decode_base64_png(*b64);
  ASSERT_EQ(img.width, 3840u);
  ASSERT_EQ(img.height, 1080u);
  // 1909 and 1930 lie just outside the square and 1910 and 1929 just inside it. (1920, 500) falls
  // in the straddling grey square.
  for (auto [x, y] : {std::pair{0, 0}, {1909, 10}, {1910, 10}, {1929, 29}, {1930, 29}, {1920, 500}, {3839, 1079},
                      {2500, 300}, {1900, 500}})
    EXPECT_EQ(rgb_at(img, uint32_t(x), uint32_t(y)), painted(paints, x, y, 0)) << x << "," << y;
}

// A field missing from the output becomes -99999, and all fields stay 0 when the tool fails.
struct XwinInfo {
  int x = 0, y = 0, width = 0, height = 0;
};

XwinInfo xwininfo(const std::string& display, uint32_t id) {
  auto text = testing::run_tool(display, {"xwininfo", "-id", std::to_string(id)});
  XwinInfo info;
  if (!text) return info;
  auto field = [&](const char* name) {
    std::smatch m;
    std::regex re(std::string(name) + ":\\s+(-?\\d+)");
    // Matches "Name:" followed by whitespace and a possibly negative integer, as in "Width: 500".
    return std::regex_search(*text, m, re) ? std::stoi(m[1]) : -99999;
  };
  info.x = field("Absolute upper-left X");
  info.y = field("Absolute upper-left Y");
  info.width = field("Width");
  info.height = field("Height");
  return info;
}

// The 60x60 window is expected to be left out of the capturable list.
TEST_F(RealScreen, ListsTestWindowsWithTitlesAndBounds) {
  auto windows = show({"First_window 200 150 500 300 aa0000 m", "Second_window 2100 400 640 480 00aa00 m",
                       "tiny 50 50 60 60 0000aa m"});
  ASSERT_TRUE(windows);
  auto list = screenshot::list_capturable_windows(screen());
  ASSERT_TRUE(list.ok()) << list.error();
  for (size_t i = 0; i < 2; ++i) {
    uint32_t id = windows->ids()[i];
    auto it = std::find_if(list->begin(), list->end(), [&](const auto& w) { return w.id == id; });
    ASSERT_NE(it, list->end()) << "window " << i << " missing";
    EXPECT_EQ(it->title, i == 0 ? "First_window" : "Second_window");
    XwinInfo want = xwininfo(display(), id);
    EXPECT_EQ(it->x, want.x);
    EXPECT_EQ(it->y, want.y);
    EXPECT_EQ(int(it->width), want.width);
    EXPECT_EQ(int(it->height), want.height);
    // The app name is expected to be the helper's class name.
    EXPECT_EQ(it->app_name, "screen_test_windows");
  }
  uint32_t tiny = windows->ids()[2];
  EXPECT_TRUE(std::none_of(list->begin(), list->end(), [&](const auto& w) { return w.id == tiny; }));
}

TEST_F(RealScreen, CapturesACoveredWindowsOwnPixels) {
  // OnTop sits 50 pixels right of and below Covered, so the point (x+200, y+200) lies in both
  // windows. The screen shows OnTop's colour there, while the window capture must be Covered's
  // colour everywhere.
  auto windows = show({"Covered 300 300 400 300 c01010 m", "OnTop 350 350 400 300 1010c0 m"});
  ASSERT_TRUE(windows);
  uint32_t covered = windows->ids()[0];
  // The window on top really hides part of the covered one on screen.
  XwinInfo at = xwininfo(display(), covered);
  auto screen_img = screen().capture({at.x + 200, at.y + 200, 1, 1});
  ASSERT_TRUE(screen_img.ok());
  EXPECT_EQ(rgb_at(*screen_img, 0, 0), 0x1010c0u);

  auto b64 = screenshot::capture_window_image(screen(), covered);
  ASSERT_TRUE(b64.ok()) << b64.error();
  image::RgbaImage img = decode_base64_png(*b64);
  ASSERT_EQ(img.width, 400u);
  ASSERT_EQ(img.height, 300u);
  size_t wrong = 0;
  for (uint32_t r = 0; r < img.height; ++r)
    for (uint32_t c = 0; c < img.width; ++c) wrong += rgb_at(img, c, r) != 0xc01010u;
  EXPECT_EQ(wrong, 0u);

  auto thumb = screenshot::window_thumbnail(screen(), covered, 200);
  ASSERT_TRUE(thumb.ok()) << thumb.error();
  image::RgbaImage small = decode_base64_png(*thumb);
  // A 400x300 window scaled to width 200 keeps its 4:3 shape, giving a height of 150.
  EXPECT_EQ(small.width, 200u);
  EXPECT_EQ(small.height, 150u);
}

TEST_F(RealScreen, ReportsTheCursorAndItsMonitor) {
  // x 2500 is past 1920, so the pointer lands on DUMMY1.
  ASSERT_TRUE(testing::run_tool(display(), {"xdotool", "mousemove", "2500", "700"}));
  auto pos = screen().cursor_position();
  ASSERT_TRUE(pos.ok());
  EXPECT_EQ(pos->x, 2500);
  EXPECT_EQ(pos->y, 700);
  auto m = screenshot::monitor_under_cursor(screen());
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->name, "DUMMY1");
}

TEST_F(RealScreen, RefusesAnUnknownWindowWithoutDisturbingTheNextCapture) {
  // 0x7fffff is never a window id here. The list-level call reports "Window not found", while the
  // service itself passes on the X error name.
  EXPECT_EQ(screenshot::capture_window_image(screen(), 0x7fffff).error(), "Window not found");
  auto err = screen().capture_window(0x7fffff);
  ASSERT_FALSE(err.ok());
  EXPECT_EQ(err.error().rfind("X error Bad", 0), 0u) << err.error();
  // A plain capture must still succeed afterwards, which shows the X error left no lasting state.
  EXPECT_TRUE(screen().capture({0, 0, 16, 16}).ok());
}

}  // namespace
}  // namespace qv::platform::x11
