// The capture thumbnail: placed at the primary monitor's corner in logical
// pixels, rebuilt on every show, and the monitor query's failures.
#include <gtest/gtest.h>

#include "app/tests/app_fixture.h"
#include "editor_outputs/thumbnail_window.h"
#include "platform/fake/screen_fake.h"

namespace qv::editor_outputs {
namespace {

TEST(ThumbnailPosition, BottomRightOfThePrimaryMonitorInLogicalPixels) {
  struct Case {
    platform::ToolkitMonitor m;
    double x, y;
  } cases[] = {
      {{.x = 0, .y = 0, .width = 2560, .height = 1440, .scale_factor = 1.25}, 1472, 968},
      {{.x = -1920, .y = 0, .width = 1920, .height = 1080, .scale_factor = 1}, -576, 896},
      {{.x = 0, .y = 0, .width = 1920, .height = 1080, .scale_factor = 2}, 384, 356},
  };
  for (const auto& c : cases) {
    auto p = thumbnail_position(c.m);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

class ThumbnailWindow : public app::testing::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    build();
    fake().pump();
    // A 1920x1080 primary at scale 1 puts the window at 1920 - 576 = 1344 and 1080 - 184 = 896.
    screen_.set_toolkit_primary(std::optional<platform::ToolkitMonitor>(
        platform::ToolkitMonitor{.x = 0, .y = 0, .width = 1920, .height = 1080, .scale_factor = 1}));
  }
  platform::FakeScreen screen_;
};

TEST_F(ThumbnailWindow, ShowsAFreshUnfocusedWindowEachTime) {
  ASSERT_TRUE(show_thumbnail_window(*app_, screen_).ok());
  auto first = fake().window(kThumbnailLabel);
  ASSERT_NE(first, nullptr);
  auto o = first->options();
  EXPECT_EQ(o.url, "thumbnail.html");
  EXPECT_EQ(o.size.width, 560);
  EXPECT_EQ(o.size.height, 120);
  EXPECT_EQ(o.position->x, 1344);
  EXPECT_EQ(o.position->y, 896);
  // The window is built hidden and unfocused.
  EXPECT_FALSE(o.resizable || o.decorations || o.focus || o.visible);
  EXPECT_TRUE(o.always_on_top && o.skip_taskbar && o.transparent);
  // It is then shown, so the live state is visible even though the options say hidden.
  EXPECT_TRUE(first->state().visible);

  // A close request the page holds back would keep the label: the old window is destroyed instead.
  ASSERT_TRUE(show_thumbnail_window(*app_, screen_).ok());
  EXPECT_FALSE(first->alive());
  EXPECT_NE(fake().window(kThumbnailLabel), first);
}

TEST_F(ThumbnailWindow, MonitorFailuresEndTheCommand) {
  // An empty answer and an error are different failures; the error text passes through unchanged.
  screen_.set_toolkit_primary(std::optional<platform::ToolkitMonitor>{});
  EXPECT_EQ(show_thumbnail_window(*app_, screen_).error(), "No monitor found");
  screen_.set_toolkit_primary(Err_text("display gone"));
  EXPECT_EQ(show_thumbnail_window(*app_, screen_).error(), "display gone");
  // Neither failure leaves a thumbnail window behind.
  EXPECT_EQ(fake().window(kThumbnailLabel), nullptr);
}

}  // namespace
}  // namespace qv::editor_outputs
