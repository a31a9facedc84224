/*
 * Checks the image-capture functions against a FakeScreen whose monitors and capture callback each
 * test sets. It covers the combined capture of all monitors, region capture from the primary or
 * from a given monitor, single-monitor and data-URL captures, and the exact failure texts each one
 * answers. Answers come back as base64 PNG, which decode_base64_png turns into an RgbaImage.
 * shows_desktop then compares one pixel with the fake desktop at a global point.
 * combined_monitor_bounds is checked on its own for unreadable fields and an empty list.
 */
#include "screenshot/image_captures.h"

#include <gtest/gtest.h>

#include "screenshot/tests/png_helpers.h"

namespace qv::screenshot {
namespace {

using platform::FakeScreen;
using platform::ScreenMonitor;
using platform::ScreenOp;
using platform::ScreenRect;
using testing::decode_base64_png;
using testing::shows_desktop;

// Names each monitor "M" plus its id, so monitor 2 is "M2", the name the failure-text test expects
// to see. Monitors are not primary unless asked.
ScreenMonitor monitor(uint32_t id, int32_t x, int32_t y, uint32_t w, uint32_t h, bool primary = false) {
  return {id, "M" + std::to_string(id), x, y, w, h, primary};
}

// A pixel counts as a gap only when all four channels, alpha included, are zero.
bool transparent(const image::RgbaImage& img, uint32_t c, uint32_t r) {
  const uint8_t* p = img.at(c, r);
  return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
}

TEST(CombinedCapture, PlacesEveryMonitorOnTheUnionAndLeavesGapsTransparent) {
  struct Case {
    std::vector<ScreenMonitor> monitors;
    ScreenRect want;
  };
  // Expected unions: in the second case x runs from -640 to 800, so the width is 1440 and the
  // height is the taller 600. In the third case the width is 150+100=250 and the height 20+50=70,
  // which leaves columns 100–149 and strips above and below uncovered.
  const Case cases[] = {
      {{monitor(1, -640, 0, 640, 480), monitor(2, 0, 0, 640, 480, true)}, {-640, 0, 1280, 480}},
      {{monitor(1, -640, 0, 640, 480), monitor(2, 0, 0, 800, 600, true)}, {-640, 0, 1440, 600}},
      {{monitor(1, 0, 0, 100, 50, true), monitor(2, 150, 20, 100, 50)}, {0, 0, 250, 70}},  // a gap between
  };
  for (const auto& c : cases) {
    FakeScreen screen;
    screen.set_monitors(c.monitors);
    auto b64 = capture_all_monitors_combined_image(screen);
    ASSERT_TRUE(b64.ok()) << b64.error();
    image::RgbaImage img = decode_base64_png(*b64);
    ASSERT_EQ(img.width, c.want.width);
    ASSERT_EQ(img.height, c.want.height);
    for (uint32_t r = 0; r < img.height; ++r)
      for (uint32_t col = 0; col < img.width; ++col) {
        // Turns an image column and row back into desktop coordinates by adding the union's
        // origin, so column 0 of the first case is x -640.
        int32_t x = c.want.x + int32_t(col), y = c.want.y + int32_t(r);
        bool covered = false;
        for (const auto& m : c.monitors)
          covered |= x >= *m.x && x < *m.x + int32_t(*m.width) && y >= *m.y && y < *m.y + int32_t(*m.height);
        if (covered)
          ASSERT_TRUE(shows_desktop(img, col, r, x, y));
        else
          ASSERT_TRUE(transparent(img, col, r)) << col << "," << r;
      }
  }
}

TEST(CombinedCapture, LetsTheLaterMonitorWinWhereMonitorsOverlap) {
  FakeScreen screen;
  screen.set_monitors({monitor(1, 0, 0, 4, 2, true), monitor(2, 2, 0, 4, 2)});
  // Paints each requested rectangle's red channel with its x+1, so monitor 1 (x 0) paints 1 and
  // monitor 2 (x 2) paints 3. Columns 2–3 lie on both monitors, and the expected 3 there shows
  // monitor 2 drawn over monitor 1.
  screen.set_capture([](const ScreenRect& r) {
    image::RgbaImage img(r.width, r.height);
    for (size_t i = 0; i < img.pixels.size(); i += 4) img.pixels[i] = uint8_t(r.x + 1), img.pixels[i + 3] = 255;
    return Result<image::RgbaImage>(img);
  });
  image::RgbaImage img = decode_base64_png(*capture_all_monitors_combined_image(screen));
  ASSERT_EQ(img.width, 6u);
  const uint8_t want[] = {1, 1, 3, 3, 3, 3};
  for (uint32_t c = 0; c < 6; ++c) EXPECT_EQ(img.at(c, 1)[0], want[c]) << c;
}

TEST(CombinedCapture, OfOneMonitorIsThatMonitorsCapture) {
  FakeScreen screen;
  screen.set_monitors({monitor(5, 300, 200, 64, 48)});
  auto combined = capture_all_monitors_combined_image(screen);
  auto single = capture_monitor_image(screen, 5);
  ASSERT_TRUE(combined.ok());
  // One monitor's union is its own rectangle, so the two base64 strings are expected to be
  // identical.
  EXPECT_EQ(*combined, *single);
}

TEST(RegionCapture, KeepsThePartOfTheRegionThatLiesOnTheMonitor) {
  struct Case {
    Region region;
    std::optional<ScreenRect> want;  // in monitor-image coordinates
  };
  // Regions are relative to monitor 1 at (1000,500), sized 320x200. It is both the primary and the
  // monitor passed by id, so the two paths must agree. For example, x -50 with width 200 keeps
  // columns 0–149. A region that starts at (300,190) keeps only 20x10. A region at x 320, one of
  // zero width, or one ending exactly at x 0 gives no image.
  const Case cases[] = {
      {{-50, 0, 200, 100}, ScreenRect{0, 0, 150, 100}},  // columns 0–149
      {{10, 20, 30, 40}, ScreenRect{10, 20, 30, 40}},
      {{-10, -10, 5000, 5000}, ScreenRect{0, 0, 320, 200}},
      {{300, 190, 100, 100}, ScreenRect{300, 190, 20, 10}},
      {{320, 0, 10, 10}, std::nullopt},
      {{0, 0, 0, 10}, std::nullopt},
      {{-50, 0, 50, 10}, std::nullopt},
  };
  FakeScreen screen;
  screen.set_monitors({monitor(1, 1000, 500, 320, 200, true), monitor(2, 0, 0, 320, 200)});
  for (const auto& c : cases) {
    for (bool from_monitor : {false, true}) {
      auto b64 = from_monitor ? capture_region_from_monitor_image(screen, 1, c.region)
                              : capture_region_image(screen, c.region);
      if (!c.want) {
        EXPECT_EQ(b64.error(), "Invalid region dimensions") << c.region.x << "," << c.region.width;
        continue;
      }
      ASSERT_TRUE(b64.ok()) << b64.error();
      image::RgbaImage img = decode_base64_png(*b64);
      ASSERT_EQ(img.width, c.want->width);
      ASSERT_EQ(img.height, c.want->height);
      // The output corners must match the desktop at monitor 1's origin plus the clipped offset.
      EXPECT_TRUE(shows_desktop(img, 0, 0, 1000 + c.want->x, 500 + c.want->y));
      EXPECT_TRUE(shows_desktop(img, img.width - 1, img.height - 1, 1000 + c.want->x + int32_t(img.width) - 1,
                                500 + c.want->y + int32_t(img.height) - 1));
    }
  }
}

TEST(ImageCaptures, AnswerTheirFailureTexts) {
  FakeScreen screen;
  // Neither monitor is primary. Fullscreen and region capture word this failure differently.
  screen.set_monitors({monitor(1, 0, 0, 64, 48), monitor(2, 64, 0, 64, 48)});  // no primary
  EXPECT_EQ(capture_fullscreen_image(screen).error(), "No primary monitor found");
  EXPECT_EQ(capture_region_image(screen, {0, 0, 5, 5}).error(), "No primary monitor");
  EXPECT_EQ(capture_monitor_image(screen, 9).error(), "Monitor not found");
  EXPECT_EQ(capture_region_from_monitor_image(screen, 9, {0, 0, 5, 5}).error(), "Monitor not found");
  EXPECT_EQ(capture_monitor_data_url(screen, *screen.monitors(), 9).error(), "Monitor not found");
  EXPECT_EQ(capture_window_image(screen, 9).error(), "Window not found");

  // The second monitor's capture fails: its name and the capture's text.
  screen.set_capture([](const ScreenRect& r) -> Result<image::RgbaImage> {
    // Only the rectangle starting at x 64, monitor M2, fails, and the combined text is expected to
    // prefix that monitor's quoted name.
    if (r.x == 64) return Err_text("BadMatch");
    return image::RgbaImage(r.width, r.height);
  });
  EXPECT_EQ(capture_all_monitors_combined_image(screen).error(), "Failed to capture monitor 'M2': BadMatch");

  // An empty image means the screen could not be read.
  screen.set_monitors({monitor(1, 0, 0, 64, 48, true), monitor(2, 64, 0, 64, 48)});
  // An empty image turns into kPermissionNotGranted for the full, single, combined and data-URL
  // captures, but region capture answers "Invalid region dimensions".
  screen.set_capture([](const ScreenRect&) { return Result<image::RgbaImage>(image::RgbaImage()); });
  EXPECT_EQ(capture_fullscreen_image(screen).error(), kPermissionNotGranted);
  EXPECT_EQ(capture_monitor_image(screen, 2).error(), kPermissionNotGranted);
  EXPECT_EQ(capture_all_monitors_combined_image(screen).error(), kPermissionNotGranted);
  EXPECT_EQ(capture_monitor_data_url(screen, *screen.monitors(), 1).error(), kPermissionNotGranted);
  EXPECT_EQ(capture_region_image(screen, {0, 0, 5, 5}).error(), "Invalid region dimensions");

  // A failure injected on the Monitors operation is passed through word for word. Once it is
  // cleared, an empty list gives "No monitors found".
  screen.fail(ScreenOp::Monitors, "monitors gone");
  EXPECT_EQ(capture_fullscreen_image(screen).error(), "monitors gone");
  EXPECT_EQ(capture_all_monitors_combined_image(screen).error(), "monitors gone");
  screen.set_monitors({});
  screen.clear_failure(ScreenOp::Monitors);
  EXPECT_EQ(capture_all_monitors_combined_image(screen).error(), "No monitors found");
}

TEST(CombinedMonitorBounds, CountsUnreadableValuesAsZeroAndIsNeverEmpty) {
  // A monitor with only an id counts as zero position and size, yet the bounds are at least 1x1.
  // In the second case y runs from 0 (the blank monitor) to 5+10=15, and x from -10 to 10.
  EXPECT_EQ(*combined_monitor_bounds({ScreenMonitor{1}}), (ScreenRect{0, 0, 1, 1}));
  EXPECT_EQ(*combined_monitor_bounds({monitor(1, -10, 5, 20, 10), ScreenMonitor{2}}), (ScreenRect{-10, 0, 20, 15}));
  EXPECT_EQ(combined_monitor_bounds({}).error(), "No monitors found");
}

TEST(MonitorDataUrl, IsThePngOfExactlyThatMonitor) {
  FakeScreen screen;
  screen.set_monitors({monitor(1, 0, 0, 64, 48, true), monitor(2, -32, -16, 32, 16)});
  auto url = capture_monitor_data_url(screen, *screen.monitors(), 2);
  ASSERT_TRUE(url.ok());
  // rfind at position 0 is a prefix test for the PNG data-URL header.
  EXPECT_EQ(url->rfind("data:image/png;base64,", 0), 0u);
  image::RgbaImage img = decode_base64_png(*url);
  ASSERT_EQ(img.width, 32u);
  ASSERT_EQ(img.height, 16u);
  EXPECT_TRUE(shows_desktop(img, 0, 0, -32, -16));
  // Monitor 2 sits at negative coordinates, so its last pixel (31,15) is desktop point (-1,-1).
  EXPECT_TRUE(shows_desktop(img, 31, 15, -1, -1));
}

}  // namespace
}  // namespace qv::screenshot
