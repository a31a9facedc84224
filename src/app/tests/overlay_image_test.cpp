// The frozen-image commands of the overlay windows.
#include "overlay/overlay_registries.h"
#include "app/tests/app_fixture.h"

namespace qv::app {
namespace {

constexpr const char* kRequest = "11111111-1111-4111-8111-111111111111";
constexpr const char* kSession = "22222222-2222-4222-8222-222222222222";
constexpr const char* kOther = "33333333-3333-4333-8333-333333333333";

class OverlayImage : public testing::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    build();
    auto c = continuation(kRequest, kSession, capture::CaptureAction::Region);
    auto registry = overlay::lock_overlay_registry();
    registry->clear();
    (*registry)["region-overlay-0"] = overlay::OverlayEntry{"data:image/png;base64,AAA", std::nullopt, c};
    (*registry)["region-overlay-1"] = overlay::OverlayEntry{"data:image/png;base64,BBB", std::nullopt, c};
    (*registry)["region-overlay-2"] =
        overlay::OverlayEntry{"data:image/png;base64,CCC", std::nullopt,
                              continuation(kOther, kSession, capture::CaptureAction::Region)};
  }
  void TearDown() override {
    overlay::lock_overlay_registry()->clear();
    AppFixture::TearDown();
  }
  static capture::CaptureContinuation continuation(const char* r, const char* s, capture::CaptureAction a) {
    return {*Uuid::parse(r), *Uuid::parse(s), a};
  }
  Json args(const char* label, const char* request = kRequest, const char* session = kSession,
            const char* action = "region") {
    return {{"windowLabel", label}, {"continuation", {{"requestId", request}, {"sessionId", session}, {"action", action}}}};
  }
  shell::fake::FakeAnswer call(const char* caller, const char* command, Json a) {
    return fake().invoke_as(caller, command, std::move(a))->wait();
  }
};

// get_screenshot_data reads the image without removing it, and take_screenshot_data hands it out
// and empties the entry. Each later take or get for the same overlay therefore answers null.
TEST_F(OverlayImage, TakeHandsTheImageOutOnce) {
  EXPECT_EQ(call("region-overlay-0", "get_screenshot_data", args("region-overlay-0")).value,
            "data:image/png;base64,AAA");
  EXPECT_EQ(call("region-overlay-0", "take_screenshot_data", args("region-overlay-0")).value,
            "data:image/png;base64,AAA");
  EXPECT_TRUE(call("region-overlay-0", "take_screenshot_data", args("region-overlay-0")).value.is_null());
  EXPECT_TRUE(call("region-overlay-0", "get_screenshot_data", args("region-overlay-0")).value.is_null());
}

// Each case differs from a matching request in exactly one respect. Every one must answer null.
TEST_F(OverlayImage, OnlyTheNamedWindowWithItsOwnContinuationIsAnswered) {
  struct Case {
    const char* caller;
    Json args;
  } cases[] = {
      {"region-overlay-1", args("region-overlay-0")},                        // another window's label
      {"region-overlay-0", args("region-overlay-0", kRequest, kSession, "screen")},  // action differs
      {"region-overlay-0", args("region-overlay-0", kRequest, kOther)},      // session differs
      {"region-overlay-5", args("region-overlay-5")},                        // no entry
  };
  // The dumped arguments are printed with a failure so the case that failed can be told apart.
  for (const auto& c : cases) {
    EXPECT_TRUE(call(c.caller, "take_screenshot_data", c.args).value.is_null()) << c.args.dump();
  }
  // None of the refused takes may have removed overlay 0's image.
  EXPECT_EQ((*overlay::lock_overlay_registry())["region-overlay-0"].image_data_url, "data:image/png;base64,AAA");
  // A sender that is no window's webview is refused before any key is read.
  EXPECT_EQ(call("", "take_screenshot_data", Json::object()).error_text(), "current webview is not a window's webview");
  // A missing continuation key is rejected at argument decoding with an error text, rather than
  // answered with null like a mismatch.
  EXPECT_EQ(call("region-overlay-0", "take_screenshot_data", {{"windowLabel", "region-overlay-0"}}).error_text(),
            "invalid args `continuation` for command `take_screenshot_data`: command take_screenshot_data missing "
            "required key continuation");
}

// args("region-overlay-2") carries kRequest by default, while overlay 2's own continuation uses
// kOther. The first clear therefore matches nothing.
TEST_F(OverlayImage, ClearEndsEveryImageOfTheCapture) {
  // From an overlay whose own entry does not match: nothing is cleared.
  EXPECT_TRUE(call("region-overlay-2", "clear_screenshot_data", args("region-overlay-2")).value.is_null());
  EXPECT_EQ((*overlay::lock_overlay_registry())["region-overlay-1"].image_data_url, "data:image/png;base64,BBB");

  // Overlays 0 and 1 share one continuation, so clearing from overlay 0 also empties overlay 1's
  // image.
  EXPECT_TRUE(call("region-overlay-0", "clear_screenshot_data", args("region-overlay-0")).value.is_null());
  EXPECT_TRUE(call("region-overlay-1", "get_screenshot_data", args("region-overlay-1")).value.is_null());
  auto registry = overlay::lock_overlay_registry();
  // Clearing leaves all three entries in the map, and overlay 2 keeps its image because its
  // continuation has a different request id.
  EXPECT_EQ(registry->size(), 3u);
  EXPECT_EQ((*registry)["region-overlay-2"].image_data_url, "data:image/png;base64,CCC");
}

}  // namespace
}  // namespace qv::app
