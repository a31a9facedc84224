// The overlay store as the overlay pages reach it, and the ready payload.
#include "overlay/overlay_ready.h"
#include "overlay/tests/overlay_fixture.h"

namespace qv::overlay {
namespace {

using testing::OverlayTest;
using capture::CaptureAction;
using capture::CapturePhase;

// Three entries: overlays 0 and 1 belong to this capture, 0 with a monitor record and 1 without.
// Overlay 2 belongs to other, a second request in the same session.
class Registries : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    mine = start(CaptureAction::Region);
    other = {Uuid::random(), mine.session_id, CaptureAction::Region};
    // An entry is {image data URL, optional geometry {id, width, height, x, y}, continuation}; the
    // geometry fields follow the order the JSON dump below shows.
    insert_overlay_entry("region-overlay-0", {"data:image/png;base64,AAA", OverlayMonitorGeometry{7, 64, 48, -64, 0}, mine});
    insert_overlay_entry("region-overlay-1", {"data:image/png;base64,BBB", std::nullopt, mine});
    insert_overlay_entry("region-overlay-2", {"data:image/png;base64,CCC", std::nullopt, other});
  }
  Json args(const std::string& label, const CaptureContinuation& c) {
    return {{"windowLabel", label}, {"continuation", testing::to_args(c)}};
  }
  // Invokes command as if page caller sent it, and blocks until it is answered.
  shell::fake::FakeAnswer as(const std::string& caller, const std::string& command, Json a) {
    return fake().invoke_as(caller, command, std::move(a))->wait();
  }
  CaptureContinuation mine, other;
};

// A page is refused when it names another window, when the capture's action differs, or when its
// label has no entry. Every read and the clear then answer null.
TEST_F(Registries, ThePageReachesOnlyItsOwnEntryWithItsOwnCapture) {
  CaptureContinuation action_differs{mine.request_id, mine.session_id, CaptureAction::Screen};
  struct Case {
    const char* caller;
    const char* label;
    CaptureContinuation c;
  } refused[] = {
      {"region-overlay-1", "region-overlay-0", mine},  // another existing overlay
      {"region-overlay-0", "region-overlay-0", action_differs},
      {"region-overlay-5", "region-overlay-5", mine},  // no entry
  };
  for (const auto& c : refused) {
    for (const char* command : {"get_screenshot_data", "take_screenshot_data", "get_overlay_monitor_for_window"})
      EXPECT_TRUE(as(c.caller, command, args(c.label, c.c)).value.is_null()) << command << " " << c.caller;
    EXPECT_TRUE(as(c.caller, "clear_screenshot_data", args(c.label, c.c)).value.is_null());
  }
  // The same read from the rightful page does answer, so the refusals above come from the checks
  // and not from the setup.
  EXPECT_EQ(as("region-overlay-0", "get_screenshot_data", args("region-overlay-0", mine)).value,
            "data:image/png;base64,AAA");
}

TEST_F(Registries, ATakenImageIsGoneWhileGeometryAndCaptureRemain) {
  // Taking hands the image out once and removes it, so the next take and get answer null.
  EXPECT_EQ(as("region-overlay-0", "take_screenshot_data", args("region-overlay-0", mine)).value,
            "data:image/png;base64,AAA");
  EXPECT_TRUE(as("region-overlay-0", "take_screenshot_data", args("region-overlay-0", mine)).value.is_null());
  EXPECT_TRUE(as("region-overlay-0", "get_screenshot_data", args("region-overlay-0", mine)).value.is_null());
  EXPECT_EQ(as("region-overlay-0", "get_overlay_monitor_for_window", args("region-overlay-0", mine)).value.dump(),
            R"({"id":7,"width":64,"height":48,"x":-64,"y":0})");
  // This lookup uses the calling page's own label, so it needs no arguments. Main has no entry and
  // gets null.
  EXPECT_EQ(as("region-overlay-0", "get_overlay_capture_continuation", Json::object()).value, testing::to_args(mine));
  // An entry without a monitor record: no geometry, the capture still answered.
  EXPECT_TRUE(as("region-overlay-1", "get_overlay_monitor_for_window", args("region-overlay-1", mine)).value.is_null());
  EXPECT_TRUE(as("main", "get_overlay_capture_continuation", Json::object()).value.is_null());
}

// A clear from overlay 0 also removes overlay 1's image, since both share this capture. It leaves
// other's image and keeps all three entries.
TEST_F(Registries, ClearingEndsTheImagesOfTheWholeCaptureOnly) {
  as("region-overlay-0", "clear_screenshot_data", args("region-overlay-0", mine));
  EXPECT_TRUE(as("region-overlay-1", "take_screenshot_data", args("region-overlay-1", mine)).value.is_null());
  EXPECT_EQ(as("region-overlay-2", "take_screenshot_data", args("region-overlay-2", other)).value,
            "data:image/png;base64,CCC");
  EXPECT_EQ(lock_overlay_registry()->size(), 3u);
}

TEST_F(Registries, OwnershipChecksAndClearingLeaveTheGenerationAlone) {
  // Matching compares the entry's capture: overlay 2 was built for other, not mine.
  EXPECT_TRUE(overlay_entry_matches("region-overlay-2", other));
  EXPECT_FALSE(overlay_entry_matches("region-overlay-2", mine));
  EXPECT_FALSE(overlay_entries_all_belong_to(mine));
  uint64_t before = *lock_overlay_startup();
  clear_overlay_registries();
  // With no entries left, every entry belongs to any capture.
  EXPECT_TRUE(overlay_entries_all_belong_to(mine));
  EXPECT_TRUE(lock_overlay_labels()->empty());
  EXPECT_FALSE(overlay_continuation_for_window("region-overlay-0"));
  EXPECT_EQ(*lock_overlay_startup(), before);
}

// A payload reads either as an object with windowLabel and continuation, extra keys ignored, or as
// a [label, continuation] pair. A missing continuation, a non-string label, ids that are not
// UUIDs, or null are refused.
TEST(OverlayReadyPayload, ReadsObjectsAndPairsAndNothingElse) {
  Json c = {{"requestId", Uuid::random().str()}, {"sessionId", Uuid::random().str()}, {"action", "region"}};
  struct Case {
    Json payload;
    bool read;
  } cases[] = {
      {{{"continuation", c}, {"windowLabel", "region-overlay-0"}, {"extra", 1}}, true},
      {Json::array({"region-overlay-0", c}), true},
      {{{"windowLabel", "region-overlay-0"}}, false},
      {Json::array({"region-overlay-0"}), false},
      {{{"windowLabel", 3}, {"continuation", c}}, false},
      {{{"windowLabel", "region-overlay-0"}, {"continuation", {{"requestId", "x"}, {"sessionId", "y"}, {"action", "region"}}}},
       false},
      {nullptr, false},
  };
  for (const auto& k : cases) EXPECT_EQ(read_overlay_ready_payload(k.payload).has_value(), k.read) << k.payload.dump();
}

}  // namespace
}  // namespace qv::overlay
