// Closing the overlays from an overlay page and from the main page, and the
// capture clean-up's hook.
#include "overlay/cleanup_hook.h"
#include "overlay/tests/overlay_fixture.h"

namespace qv::overlay {
namespace {

using testing::OverlayTest;
using capture::CaptureAction;
using capture::CapturePhase;

// Each test starts with a region capture whose two overlay windows each have a store entry and a
// listed label, all owned by c.
class Close : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    c = start(CaptureAction::Region);
    for (const char* l : {"region-overlay-0", "region-overlay-1"}) {
      shell::WindowOptions o;
      o.label = l;
      ASSERT_TRUE(f->app->create_window(o).ok());
      // The entry carries only a placeholder image; what matters to the close commands is its
      // continuation.
      insert_overlay_entry(l, {"data:,", std::nullopt, c});
      append_overlay_label(l);
    }
  }
  Json args(const std::string& label, const CaptureContinuation& k) {
    return {{"windowLabel", label}, {"continuation", testing::to_args(k)}};
  }
  CaptureContinuation c;
};

// A caller naming another overlay, or a continuation with a different action, is answered false:
// no window closes and the start-up generation stays unchanged. The matching request closes both
// overlays, empties both registries and advances the generation by exactly one.
TEST_F(Close, AnOverlayClosesEveryOverlayOfItsCaptureOnlyWithProof) {
  auto other_action = c;
  other_action.action = CaptureAction::Screen;
  uint64_t g = *lock_overlay_startup();
  EXPECT_EQ(run("close_overlay_window", args("region-overlay-1", c), "region-overlay-0").value, false);
  EXPECT_EQ(run("close_overlay_window", args("region-overlay-0", other_action), "region-overlay-0").value, false);
  EXPECT_EQ(overlay_windows().size(), 2u);
  EXPECT_EQ(*lock_overlay_startup(), g);

  EXPECT_EQ(run("close_overlay_window", args("region-overlay-0", c), "region-overlay-0").value, true);
  EXPECT_TRUE(overlay_windows().empty());
  EXPECT_TRUE(lock_overlay_registry()->empty());
  EXPECT_TRUE(lock_overlay_labels()->empty());
  EXPECT_EQ(*lock_overlay_startup(), g + 1);
  // With the store now empty, a later close finds no entry and answers false.
  EXPECT_EQ(run("close_overlay_window", args("region-overlay-1", c), "region-overlay-1").value, false);
  // With no caller window, the command is refused before any overlay logic runs.
  EXPECT_EQ(run("close_overlay_window", args("region-overlay-1", c)).error_text(),
            "current webview is not a window's webview");
}

TEST_F(Close, TheMainPageClosesOnlyTheActiveCapturesOverlays) {
  auto stale = c;
  stale.request_id = Uuid::random();
  auto r = run("close_overlay_capture", {{"continuation", testing::to_args(stale)}});
  // rfind at position 0 checks that the error text starts with "StaleRequest".
  EXPECT_EQ(r.error_text().rfind("StaleRequest", 0), 0u) << r.error_text();
  EXPECT_EQ(overlay_windows().size(), 2u);

  // An overlay of an earlier capture is still in the store: refused.
  auto earlier = c;
  // A different session id makes this entry belong to another capture.
  earlier.session_id = Uuid::random();
  insert_overlay_entry("region-overlay-1", {"data:,", std::nullopt, earlier});
  EXPECT_EQ(run("close_overlay_capture", {{"continuation", testing::to_args(c)}}).value, false);
  EXPECT_EQ(overlay_windows().size(), 2u);

  // An empty store passes, and leftover windows still go.
  clear_overlay_registries();
  uint64_t g = *lock_overlay_startup();
  EXPECT_EQ(run("close_overlay_capture", {{"continuation", testing::to_args(c)}}).value, true);
  EXPECT_TRUE(overlay_windows().empty());
  EXPECT_EQ(*lock_overlay_startup(), g + 1);
  EXPECT_EQ(run("close_overlay_capture", Json::object()).error_text(),
            "invalid args `continuation` for command `close_overlay_capture`: command close_overlay_capture missing "
            "required key continuation");
}

// A window whose destroy fails stays open. The command still answers true, the store is still
// cleared, and the failure becomes exactly one trace line.
TEST_F(Close, AWindowThatWillNotGoStillAnswersTrueAndLeavesATraceLine) {
  fake().window("region-overlay-1")->refuse_destroy("BadWindow");
  EXPECT_EQ(run("close_overlay_window", args("region-overlay-0", c), "region-overlay-0").value, true);
  EXPECT_EQ(overlay_windows(), std::set<std::string>{"region-overlay-1"});
  EXPECT_TRUE(lock_overlay_registry()->empty());
  EXPECT_EQ(support_traces(), std::vector<std::string>{"overlay.close.destroy_failed region-overlay-1: BadWindow"});

  // The main page's close takes the leftover; a clean close writes nothing.
  fake().window("region-overlay-1")->refuse_destroy("");
  EXPECT_EQ(run("close_overlay_capture", {{"continuation", testing::to_args(c)}}).value, true);
  EXPECT_TRUE(overlay_windows().empty());
  // The count stays at one, so the successful close added no trace.
  EXPECT_EQ(support_traces().size(), 1u);
}

// The hook returned by make_overlay_cleanup advances the start-up generation once and empties both
// registries.
TEST_F(Close, TheCleanUpHookStopsTheStartupAndDropsTheImages) {
  uint64_t g = *lock_overlay_startup();
  auto hook = make_overlay_cleanup();
  hook->cancel_overlay_startup();
  hook->clear_overlay_registries();
  EXPECT_EQ(*lock_overlay_startup(), g + 1);
  EXPECT_TRUE(lock_overlay_registry()->empty());
  EXPECT_TRUE(lock_overlay_labels()->empty());
}

}  // namespace
}  // namespace qv::overlay
