// Pin windows on the fake shell: sizes and places, eviction of the oldest,
// slot reuse, the race for the last slot, a poisoned registry and windows
// that go away by other paths.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/tests/app_fixture.h"
#include "editor_outputs/pin_windows.h"

namespace qv::editor_outputs {
namespace {

// Builds the app and pumps the fake shell once, so later calls run as if on the main thread. It
// then keeps the pin registry shared with the functions under test.
class PinWindows : public app::testing::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    build();
    fake().pump();  // the test thread is the main thread from here on
    pins_ = app_->state<app::PinState>();
  }
  // The stored image text is "img" followed by the width, so tests can tell pins apart: pin(1600,
  // 900) stores "img1600".
  Result<std::string> pin(uint32_t w = 10, uint32_t h = 10, const PinHooks& hooks = {}) {
    return show_pin_window(*app_, *pins_, PinRequest{"img" + std::to_string(w), w, h}, hooks);
  }
  shell::WindowOptions options(const std::string& label) { return fake().window(label)->options(); }
  // Throws while the registry's lock guard is held. The later tests expect "poisoned lock: another
  // task failed inside" from every operation after this.
  void poison() {
    try {
      auto guard = pins_->mutex.lock();
      throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
  }
  std::shared_ptr<app::PinState> pins_;
};

TEST_F(PinWindows, WindowSizeFollowsTheImageWithinItsBounds) {
  struct Case {
    uint32_t w, h;
    double ew, eh;
  } cases[] = {{1600, 900, 800, 450}, {100, 50, 150, 120}, {0, 0, 150, 120}, {400, 3000, 400, 3000}, {801, 3, 800, 120}};
  for (const auto& c : cases) {
    auto size = pin_window_size(c.w, c.h);
    EXPECT_EQ(size.width, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(size.height, c.eh) << c.w << "x" << c.h;
  }
}

TEST_F(PinWindows, APinFloatsUnfocusedOnEveryDesktopAtItsPlace) {
  ASSERT_EQ(*pin(1600, 900), "pin-0");
  auto o = options("pin-0");
  EXPECT_EQ(o.url, "pin.html?label=pin-0");
  EXPECT_EQ(o.size.width, 800);
  EXPECT_EQ(o.size.height, 450);
  ASSERT_TRUE(o.position);
  EXPECT_EQ(o.position->x, 80);
  EXPECT_EQ(o.position->y, 80);
  ASSERT_TRUE(o.min_size);
  EXPECT_EQ(o.min_size->width, 150);
  EXPECT_EQ(o.min_size->height, 120);
  EXPECT_EQ(o.title, "");
  EXPECT_FALSE(o.decorations);
  EXPECT_FALSE(o.shadow);
  EXPECT_TRUE(o.transparent && o.always_on_top && o.skip_taskbar && o.sticky && o.resizable && o.visible);
  EXPECT_FALSE(o.focus);
  EXPECT_TRUE(o.focusable);  // the first click still reaches the page

  auto data = get_pin_data(*pins_, "pin-0");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->image_base64, "img1600");
  EXPECT_EQ(data->width, 1600u);  // the caller's size, not the window's
  EXPECT_FALSE(get_pin_data(*pins_, "pin-3"));
}

// Places step 30 from 80 per pin already open. pin-1 opens with one pin open at 80 + 30 = 110, and
// pin-0 reopened beside pin-1 gets the same 110.
TEST_F(PinWindows, ClosedSlotsAreReusedAndPlacesCountTheOpenPins) {
  ASSERT_EQ(*pin(), "pin-0");
  ASSERT_EQ(*pin(), "pin-1");
  EXPECT_EQ(options("pin-1").position->x, 110);
  ASSERT_TRUE(close_pin_window(*app_, *pins_, "pin-0").ok());
  EXPECT_EQ(fake().window("pin-0"), nullptr);
  ASSERT_EQ(*pin(), "pin-0");
  EXPECT_EQ(options("pin-0").position->y, 110);
  // The order lists pins oldest first; a reused label joins at the back.
  EXPECT_EQ(pins_->order, (std::vector<std::string>{"pin-1", "pin-0"}));
  EXPECT_TRUE(close_pin_window(*app_, *pins_, "pin-4").ok());  // unknown: no error
}

TEST_F(PinWindows, ASixthPinReplacesTheOldestUnderItsLabel) {
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(pin(uint32_t(10 + i), 10).ok());
  auto sixth = pin(99, 10);
  ASSERT_TRUE(sixth.ok()) << sixth.error();
  EXPECT_EQ(*sixth, "pin-0");
  // The oldest pin is evicted first, so four pins are open when the sixth is placed: 80 + 4 × 30 =
  // 200.
  EXPECT_EQ(options("pin-0").position->x, 200);
  EXPECT_EQ(get_pin_data(*pins_, "pin-0")->image_base64, "img99");
  EXPECT_EQ(pins_->order, (std::vector<std::string>{"pin-1", "pin-2", "pin-3", "pin-4", "pin-0"}));
  EXPECT_EQ(pins_->pins.size(), 5u);
}

TEST_F(PinWindows, ASlotWhoseWindowStaysIsWaitedForThenTheEvictionIsUndone) {
  // A stale registry: the oldest entry is no pin window, and a window holds
  // the free slot's label without being registered.
  pins_->order = {"stale", "pin-1", "pin-2", "pin-3", "pin-4"};
  // Every listed label gets an entry, so the registry is full and the next pin must evict "stale".
  for (const auto& l : pins_->order) pins_->pins[l] = app::PinData{"x", 1, 1};
  // A window holding the label pin-0 that the registry does not know about.
  ASSERT_TRUE(app_->create_window(shell::WindowOptions{.label = "pin-0"}).ok());
  int sleeps = 0;
  // Replaces real sleeping. Each poll waits 50 ms, so the 1000 ms limit takes 20 polls.
  PinHooks hooks{.sleep = [&](std::chrono::milliseconds d) {
    EXPECT_EQ(d.count(), 50);
    ++sleeps;
  }};
  auto r = pin(10, 10, hooks);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Pin window pin-0 still exists after 1000ms");
  EXPECT_EQ(sleeps, 20);
  // After the timeout, the evicted entry is back at the front of the order and in the map.
  EXPECT_EQ(pins_->order.front(), "stale");
  EXPECT_EQ(pins_->pins.count("stale"), 1u);

  // Gone after a few polls: the pin opens.
  sleeps = 0;
  // The window goes away on the third poll, so the wait ends early and the eviction stands.
  hooks.sleep = [&](std::chrono::milliseconds) {
    if (++sleeps == 3) fake().destroy_window("pin-0");
  };
  ASSERT_EQ(*pin(10, 10, hooks), "pin-0");
  EXPECT_EQ(sleeps, 3);
  EXPECT_EQ(pins_->pins.count("stale"), 0u);
}

TEST_F(PinWindows, TwoCallsRacingForTheLastSlotLeaveOneEntry) {
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(pin().ok());
  Result<std::string> rival = Err_text("not run");
  // Runs a rival pin between the call's two locked sections. The rival takes pin-4 first, and the
  // outer call must then fail rather than add a sixth entry.
  PinHooks hooks{.between_locks = [&] { rival = pin(20, 20); }};
  auto r = pin(30, 30, hooks);
  ASSERT_TRUE(rival.ok()) << rival.error();
  EXPECT_EQ(*rival, "pin-4");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Pin slot pin-4 was claimed concurrently");
  EXPECT_EQ(pins_->order.size(), 5u);
  EXPECT_EQ(get_pin_data(*pins_, "pin-4")->image_base64, "img20");
}

TEST_F(PinWindows, AFailedBuildLeavesNoEntry) {
  // Creating the window fails because its label is taken; the registry must then hold nothing for
  // it.
  ASSERT_TRUE(app_->create_window(shell::WindowOptions{.label = "pin-0"}).ok());  // label taken, unregistered
  auto r = pin();
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(pins_->order.empty());
  EXPECT_TRUE(pins_->pins.empty());
}

TEST_F(PinWindows, APoisonedRegistryRefusesEveryOperation) {
  ASSERT_TRUE(pin().ok());
  poison();
  EXPECT_EQ(pin().error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(close_pin_window(*app_, *pins_, "pin-0").error(), "poisoned lock: another task failed inside");
  EXPECT_FALSE(get_pin_data(*pins_, "pin-0"));
  // The refused close leaves the window open.
  EXPECT_NE(fake().window("pin-0"), nullptr);
}

TEST_F(PinWindows, APinWindowDestroyedElsewhereLeavesTheRegistry) {
  ASSERT_TRUE(pin().ok());
  ASSERT_TRUE(pin().ok());
  // A destroy done outside close_pin_window. After the pump, the registry no longer lists the pin.
  fake().destroy_window("pin-0");
  fake().pump();
  EXPECT_EQ(pins_->order, std::vector<std::string>{"pin-1"});
  EXPECT_FALSE(get_pin_data(*pins_, "pin-0"));
}

}  // namespace
}  // namespace qv::editor_outputs
