// Giving the focus on a real X server without a window manager, where the
// requests go to the server itself: a window that has gone fails.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "platform/focus.h"
#include "platform/x11/tests/test_display.h"

namespace qv::platform::x11 {
namespace {

TEST(X11Focus, FocusesAShownWindowAndFailsForOneThatHasGone) {
  auto display = testing::TestDisplay::start_xvfb(640, 480);
  ASSERT_TRUE(display.ok()) << "the test X server did not start: " << display.error();
  ::setenv("DISPLAY", (*display)->name().c_str(), 1);
  auto focus = make_x11_focus_service();
  ASSERT_TRUE(focus);

  auto windows = testing::TestWindows::show(QV_TEST_WINDOWS_HELPER, (*display)->name(),
                                            {"target 10 10 100 80 336699 m"});
  ASSERT_TRUE(windows.ok()) << windows.error();
  const uint32_t id = (*windows)->ids()[0];
  EXPECT_TRUE(focus->is_window(id));
  EXPECT_TRUE(focus->set_foreground(id));
  EXPECT_EQ(focus->foreground_window(), std::optional<uint64_t>(id));

  (*windows).reset();  // the helper exits; the server then destroys its window
  for (int i = 0; i < 500 && focus->is_window(id); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(focus->is_window(id));
  EXPECT_FALSE(focus->set_foreground(id));
  EXPECT_FALSE(focus->set_foreground(0x7fffff));  // never a window
}

}  // namespace
}  // namespace qv::platform::x11
