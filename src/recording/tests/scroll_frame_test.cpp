#include "recording/scroll_frame_compare.h"

#include <gtest/gtest.h>

#include "platform/fake/screen_fake.h"
#include "recording/scroll_loop.h"
#include "recording/tests/stitch_fixture.h"

namespace qv::recording {
namespace {

using platform::ScreenRect;
using testing::NoiseDocument;
using testing::solid_frame;

TEST(ScrollCrop, IntersectionOfRegionAndSource) {
  struct Case {
    int32_t x, y;
    uint32_t w, h;
    std::optional<ScreenRect> crop;
  };
  const Case cases[] = {
      {10, 20, 30, 40, ScreenRect{10, 20, 30, 40}},
      {-50, 0, 120, 10, ScreenRect{0, 0, 70, 10}},  // the part on the image, not 120 from the edge
      {90, 95, 50, 50, ScreenRect{90, 95, 10, 5}},    // cut at the far edges
      {100, 0, 5, 5, std::nullopt},
      {0, -10, 5, 10, std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = scroll_crop_rect(100, 100, c.x, c.y, c.w, c.h);
    if (c.crop) {
      ASSERT_TRUE(r.ok()) << c.x << "," << c.y;
      EXPECT_EQ(*r, *c.crop);
    } else {
      EXPECT_EQ(r.error(), "Invalid crop region while capturing scroll frame");
    }
  }
  EXPECT_EQ(scroll_crop_rect(0, 10, 0, 0, 1, 1).error(), "Captured frame has invalid dimensions");
}

TEST(ScrollDuplicates, SimilarityBandsAndBottomHash) {
  NoiseDocument doc(64, 200, 9);
  auto a = doc.frame(0, 100);
  a.bottom_hash = bottom_strip_hash(a);
  // The same pixels: share 1, a duplicate.
  EXPECT_EQ(similarity_share(a, a), 1.0f);
  EXPECT_TRUE(is_duplicate_frame(&a, a.bottom_hash, 1, a));
  // Scrolled: different everywhere, kept.
  auto b = doc.frame(30, 100);
  b.bottom_hash = bottom_strip_hash(b);
  EXPECT_LT(*similarity_share(a, b), 0.95f);
  EXPECT_FALSE(is_duplicate_frame(&a, a.bottom_hash, 1, b));
  // Top and middle changed, bottom strip the same: a duplicate by hash.
  auto c = a;
  for (uint32_t row = 0; row < 60; ++row)
    for (uint32_t col = 0; col < 64; ++col) c.rgba[(row * 64 + col) * 4] ^= 0x80;
  c.bottom_hash = bottom_strip_hash(c);
  EXPECT_EQ(c.bottom_hash, a.bottom_hash);
  EXPECT_LT(*similarity_share(a, c), 0.95f);
  EXPECT_TRUE(is_duplicate_frame(&a, a.bottom_hash, 1, c));
  // A frame of another size is compared by hash only; the first frame is
  // always kept, even with a hash of 0.
  auto smaller = doc.frame(30, 90);
  smaller.bottom_hash = bottom_strip_hash(smaller);
  EXPECT_FALSE(is_duplicate_frame(&a, a.bottom_hash, 1, smaller));
  auto zero = solid_frame(4, 4, 0, 0, 0);
  EXPECT_EQ(bottom_strip_hash(zero), 0u);
  EXPECT_FALSE(is_duplicate_frame(nullptr, 0, 0, zero));
  // Alpha takes no part; a one-row frame compares its only row.
  auto one = solid_frame(8, 1, 1, 2, 3), one_alpha = one;
  one_alpha.rgba[3] = 0;
  EXPECT_EQ(bottom_strip_hash(one), bottom_strip_hash(one_alpha));
  EXPECT_EQ(similarity_share(one, one_alpha), 1.0f);
}

TEST(ScrollGrab, OneMonitorOrTheUnionWithGapsLeftTransparent) {
  platform::FakeScreen screen;
  // Two monitors side by side, the second lower, leaving a gap above it.
  screen.set_monitors({{1, "A", 0, 0, 100, 50, true}, {2, "B", 100, 20, 100, 50, false}});
  auto monitors = *screen.monitors();

  auto one = scroll_source(monitors, 2);
  ASSERT_TRUE(one.ok());
  auto frame = grab_scroll_frame(screen, *one, 10, 5, 20, 10);
  ASSERT_TRUE(frame.ok());
  EXPECT_EQ(frame->width, 20u);
  auto expect = platform::FakeScreen::desktop_pixel(110, 25);
  EXPECT_TRUE(std::equal(expect.begin(), expect.end(), frame->rgba.begin()));

  auto all = scroll_source(monitors, -1);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all->bounds, (ScreenRect{0, 0, 200, 70}));
  auto seam = grab_scroll_frame(screen, *all, 90, 0, 20, 30);
  ASSERT_TRUE(seam.ok());
  // Only each monitor's share of the region was read.
  EXPECT_EQ(screen.captured_rects(),
            (std::vector<ScreenRect>{{110, 25, 20, 10}, {90, 0, 10, 30}, {100, 20, 10, 10}}));
  auto px = [&](uint32_t x, uint32_t y) { return seam->rgba.begin() + ptrdiff_t((y * 20 + x) * 4); };
  auto left = platform::FakeScreen::desktop_pixel(95, 3);
  EXPECT_TRUE(std::equal(left.begin(), left.end(), px(5, 3)));
  EXPECT_EQ(*(px(15, 3) + 3), 0);  // the gap above the second monitor
  auto right = platform::FakeScreen::desktop_pixel(105, 25);
  EXPECT_TRUE(std::equal(right.begin(), right.end(), px(15, 25)));

  EXPECT_EQ(scroll_source(monitors, 7).error(), "Monitor not found");
  EXPECT_EQ(scroll_source({}, -1).error(), "No monitors found");
  EXPECT_EQ(grab_scroll_frame(screen, *one, 200, 0, 5, 5).error(), "Invalid crop region while capturing scroll frame");
}

}  // namespace
}  // namespace qv::recording
