/*
 * Tests the window filters, the JSON record, the thumbnail arithmetic and the thumbnail and
 * capture functions directly on a FakeScreen, without the command layer. The window helper gives
 * each window a distinct pid (100 + id), x (10 × id) and app name, and each case changes one field
 * to hit a single rule.
 */
#include "screenshot/window_list.h"

#include <gtest/gtest.h>

#include "screenshot/image_captures.h"
#include "screenshot/tests/png_helpers.h"

namespace qv::screenshot {
namespace {

using platform::FakeScreen;
using platform::FakeWindow;
using platform::ScreenOp;
using platform::ScreenRect;
using platform::ScreenWindow;
using platform::WindowKind;

// Set as the screen's own process id, so window 8 counts as this process's own window.
constexpr int64_t kOwnPid = 4242;

FakeWindow window(uint32_t id, std::string title, uint32_t w = 400, uint32_t h = 300) {
  ScreenWindow sw;
  sw.id = id;
  sw.visible = true;
  sw.class_name = "Editor";
  sw.title = std::move(title);
  sw.pid = 100 + id;
  sw.frame = ScreenRect{int32_t(id) * 10, -5, w, h};
  return {sw, "App " + std::to_string(id), std::nullopt};
}

std::vector<uint32_t> ids(const std::vector<CapturableWindow>& list) {
  std::vector<uint32_t> out;
  for (const auto& w : list) out.push_back(w.id);
  return out;
}

TEST(WindowList, KeepsOnlyCapturableTitledWindowsOfAtLeastHundredPixels) {
  std::vector<FakeWindow> all;
  auto add = [&](FakeWindow w, auto change) {
    change(w.window);
    all.push_back(std::move(w));
  };
  auto none = [](ScreenWindow&) {};
  add(window(1, "kept"), none);
  add(window(2, ""), none);                                              // no title
  add(window(3, "narrow", 99, 300), none);
  add(window(4, "low", 300, 99), none);
  add(window(5, "exactly", 100, 100), none);                             // kept
  add(window(6, "unmapped"), [](ScreenWindow& w) { w.visible = false; });
  add(window(7, "classless"), [](ScreenWindow& w) { w.class_name.clear(); });
  add(window(8, "own"), [](ScreenWindow& w) { w.pid = kOwnPid; });
  add(window(9, "desktop"), [](ScreenWindow& w) { w.kind = WindowKind::Desktop; });
  add(window(10, "hidden"), [](ScreenWindow& w) { w.hidden = true; });
  add(window(11, "no bounds"), [](ScreenWindow& w) { w.frame.reset(); });
  add(window(12, "empty bounds", 0, 300), none);
  add(window(13, "titled tool"), [](ScreenWindow& w) { w.kind = WindowKind::Tool; });  // kept
  add(window(14, ""), [](ScreenWindow& w) { w.kind = WindowKind::Tool; });
  add(window(15, "pidless"), [](ScreenWindow& w) { w.pid.reset(); });   // kept
  add(window(16, "unreadable title"), [](ScreenWindow& w) { w.title.reset(); });

  FakeScreen screen;
  screen.set_own_process_id(kOwnPid);
  screen.set_windows(all);
  auto list = list_capturable_windows(screen);
  ASSERT_TRUE(list.ok());
  // Of the windows capturable allows, 2 and 16 have no title and 3 and 4 are under 100 on one
  // side. Windows 12 (zero width) and 14 (an untitled tool window) are dropped by capturable
  // itself.
  EXPECT_EQ(ids(*list), (std::vector<uint32_t>{1, 5, 13, 15}));

  // The capture-side list has no title or size rule, but the same others.
  auto capturable = capturable_windows(screen);
  std::vector<uint32_t> capturable_ids;
  for (const auto& w : *capturable) capturable_ids.push_back(w.id);
  // Without the title and size rule, 2, 3, 4 and 16 come back, still in the screen's order.
  EXPECT_EQ(capturable_ids, (std::vector<uint32_t>{1, 2, 3, 4, 5, 13, 15, 16}));
}

TEST(WindowList, WritesRecordsInKeyOrderAndAnEmptyArrayWhenNothingQualifies) {
  FakeScreen screen;
  // An empty app name and a non-ASCII title pass into the record unchanged, and x is 30 because it
  // is 10 × id.
  FakeWindow w = window(3, "Notes — draft");
  w.app_name = "";
  screen.set_windows({w});
  auto list = list_capturable_windows(screen);
  ASSERT_TRUE(list.ok());
  // The expected text follows the order in which to_json sets the keys.
  EXPECT_EQ(to_json(*list).dump(),
            R"([{"id":3,"app_name":"","title":"Notes — draft","x":30,"y":-5,"width":400,"height":300}])");

  screen.set_windows({window(4, "")});
  EXPECT_EQ(to_json(*list_capturable_windows(screen)).dump(), "[]");

  screen.fail(ScreenOp::Windows, "BadWindow");
  EXPECT_EQ(list_capturable_windows(screen).error(), "BadWindow");
}

TEST(ThumbnailSize, FollowsTheLongerSideInSinglePrecision) {
  struct Case {
    uint32_t w, h, max, want_w, want_h;
  };
  // Each row is width, height, max and the expected size. At 80, 133 × 133 takes the else branch,
  // where 133 × (80 / 133) in float falls just under 80 and truncates to 79. 50 × 40 at 80 is
  // scaled up to 80 × 64.
  const Case cases[] = {
      {1920, 1080, 80, 80, 45}, {1080, 1920, 80, 45, 80},   {50, 40, 80, 80, 64},
      {133, 133, 80, 79, 80},   {100, 100, 80, 80, 80},     {1920, 1080, 200, 200, 112},
      {1000, 500, 1000000, 4096, 2048},                      // bounded
      {1, 1000, 80, 1, 80},                                  // never below one pixel
  };
  for (const auto& c : cases) {
    ThumbnailSize s = thumbnail_size(c.w, c.h, c.max);
    EXPECT_EQ(s.width, c.want_w) << c.w << "x" << c.h << " @" << c.max;
    EXPECT_EQ(s.height, c.want_h) << c.w << "x" << c.h << " @" << c.max;
  }
}

TEST(WindowThumbnail, ScalesTheWindowImageOrSaysWhyNot) {
  FakeScreen screen;
  FakeWindow big = window(1, "big", 1920, 1080);
  FakeWindow blank = window(2, "blank");
  // The empty image lets the capture succeed while leaving nothing to scale.
  blank.image = image::RgbaImage();
  screen.set_windows({big, blank});

  auto thumb = window_thumbnail(screen, 1, 80);
  ASSERT_TRUE(thumb.ok()) << thumb.error();
  image::RgbaImage img = testing::decode_base64_png(*thumb);
  EXPECT_EQ(img.width, 80u);
  EXPECT_EQ(img.height, 45u);

  EXPECT_EQ(window_thumbnail(screen, 9, 80).error(), "Window not found");
  // The zero-size check runs before the lookup, and the fake's capture failure comes back as its
  // own text.
  EXPECT_EQ(window_thumbnail(screen, 1, 0).error(), "Thumbnail size must be at least 1 pixel");
  EXPECT_EQ(window_thumbnail(screen, 2, 80).error(), "Window image is empty");
  screen.fail(ScreenOp::CaptureWindow, "BadMatch");
  EXPECT_EQ(window_thumbnail(screen, 1, 80).error(), "BadMatch");
}

TEST(WindowCapture, AnswersTheWindowsOwnPixels) {
  FakeScreen screen;
  // Window 7 has no title, so the picker's list would drop it, yet capture_window_image still
  // returns its pixels.
  screen.set_windows({window(7, "", 30, 20)});  // untitled windows can still be captured
  auto b64 = capture_window_image(screen, 7);
  ASSERT_TRUE(b64.ok()) << b64.error();
  image::RgbaImage img = testing::decode_base64_png(*b64);
  ASSERT_EQ(img.width, 30u);
  // The bottom-right pixel of the 30 × 20 image is compared with the fake's pixel for that spot.
  auto want = FakeScreen::window_pixel(7, 29, 19);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), img.at(29, 19)));
}

}  // namespace
}  // namespace qv::screenshot
