// Building overlay windows: settings, registries, announcements, rollback.
#include "overlay/overlay_windows.h"
#include "overlay/tests/overlay_fixture.h"

namespace qv::overlay {
namespace {

using testing::OverlayTest;
using capture::CaptureAction;
using capture::CapturePhase;

// Record i covers logical 960x540 at x 960 * i on monitor 10 + i. The monitor's physical size and
// x are twice the logical ones, and each record carries a numbered image.
OverlayMonitorCapture record(int i) {
  OverlayMonitorCapture r;
  r.label = "region-overlay-" + std::to_string(i);
  r.image_data_url = "data:image/png;base64,IMG" + std::to_string(i);
  r.logical_x = 960.0 * i;
  r.logical_y = 0;
  r.logical_width = 960;
  r.logical_height = 540;
  r.monitor = {uint32_t(10 + i), 1920, 1080, 1920 * i, 0};
  return r;
}

class Windows : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    c = start(CaptureAction::Region);
    fake().pump();  // the test thread is the main thread
  }
  static uint64_t startup() { return *lock_overlay_startup(); }
  // How many overlay-activate events the main page has received; each built overlay sends one.
  size_t activations() { return fake().page("main")->received("overlay-activate").size(); }
  CaptureContinuation c;
};

// The build drops the old region-overlay-5 entry and registers both overlays in order with their
// monitor geometry. It sends one activation each and creates hidden, frameless, unshadowed,
// opaque, topmost windows that skip the taskbar.
TEST_F(Windows, EachMonitorGetsAHiddenFramelessTopmostWindowAndAnEntry) {
  insert_overlay_entry("region-overlay-5", {"old", std::nullopt, c});
  auto built = build_overlay_window(*f->app, {record(0), record(1)}, c, startup());
  ASSERT_TRUE(built.ok()) << built.error();
  EXPECT_EQ(*built, (std::vector<std::string>{"region-overlay-0", "region-overlay-1"}));
  EXPECT_EQ(*lock_overlay_labels(), *built);
  EXPECT_EQ(lock_overlay_registry()->size(), 2u);
  // The registry keeps the physical monitor x, 1920 for record 1, while the window below sits at
  // the logical x, 960.
  EXPECT_EQ((*lock_overlay_registry())["region-overlay-1"].monitor->x, 1920);
  EXPECT_EQ(activations(), 2u);

  auto w = fake().window("region-overlay-1");
  const auto& o = w->options();
  EXPECT_EQ(o.url, "overlay.html");
  EXPECT_EQ(o.title, "");
  EXPECT_EQ(o.position->x, 960);
  EXPECT_EQ(o.size.width, 960);
  EXPECT_FALSE(o.visible);
  EXPECT_FALSE(o.decorations);
  EXPECT_FALSE(o.shadow);
  EXPECT_FALSE(o.resizable);
  EXPECT_FALSE(o.transparent);
  EXPECT_FALSE(o.accelerated);
  EXPECT_TRUE(o.always_on_top);
  EXPECT_TRUE(o.skip_taskbar);
  EXPECT_TRUE(o.focus);
}

// With region-overlay-1 already taken, the build fails on the second record. Overlay 0 is closed,
// no third overlay is made, the registries empty, and one line names the clash.
TEST_F(Windows, AFailedBuildClosesWhatItBuiltAndEmptiesTheRegistries) {
  shell::WindowOptions taken;
  taken.label = "region-overlay-1";
  ASSERT_TRUE(f->app->create_window(taken).ok());
  auto built = build_overlay_window(*f->app, {record(0), record(1), record(2)}, c, startup());
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(overlay_windows(), (std::set<std::string>{"region-overlay-1"}));  // the stranger's window stays
  EXPECT_TRUE(lock_overlay_registry()->empty());
  EXPECT_TRUE(lock_overlay_labels()->empty());
  EXPECT_EQ(diagnostics(), (std::vector<std::string>{"Failed to create overlay 'region-overlay-1': " + built.error()}));
}

// No records build nothing yet still empty the registry. A generation other than the current one
// makes both builders refuse with kStartupCancelled and leave the registry and windows untouched.
TEST_F(Windows, NoRecordsBuildNothingAndAStaleStartupTouchesNothing) {
  insert_overlay_entry("region-overlay-5", {"old", std::nullopt, c});
  uint64_t g = startup();
  auto none = build_overlay_window(*f->app, {}, c, g);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
  EXPECT_TRUE(lock_overlay_registry()->empty());

  insert_overlay_entry("region-overlay-5", {"old", std::nullopt, c});
  EXPECT_EQ(build_overlay_window(*f->app, {record(0)}, c, g + 1).error(), kStartupCancelled);
  EXPECT_EQ(build_single_monitor_overlay_window(*f->app, record(0), c, g + 1).error(), kStartupCancelled);
  EXPECT_EQ(lock_overlay_registry()->size(), 1u);
  EXPECT_TRUE(overlay_windows().empty());
}

// The single overlay takes the label region-overlay and replaces the whole registry. It is raised
// and fitted to its physical monitor rect at once, without a foreground call.
TEST_F(Windows, TheSingleOverlayReplacesTheRegistriesAndIsRaisedAtOnce) {
  insert_overlay_entry("region-overlay-5", {"old", std::nullopt, c});
  auto r = record(1);
  ASSERT_TRUE(build_single_monitor_overlay_window(*f->app, r, c, startup()).ok());
  EXPECT_EQ(*lock_overlay_labels(), std::vector<std::string>{"region-overlay"});
  EXPECT_EQ(lock_overlay_registry()->count("region-overlay"), 1u);
  EXPECT_EQ(lock_overlay_registry()->size(), 1u);
  EXPECT_EQ(activations(), 1u);
  auto handle = *fake().window("region-overlay")->native_handle();
  auto calls = focus->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, "topmost");
  EXPECT_EQ(calls[0].window, handle);
  EXPECT_EQ(calls[1].op, "fit");
  EXPECT_EQ(calls[1].rect, (platform::DesktopRect{1920, 0, 1920, 1080}));
  EXPECT_TRUE(focus->calls("foreground").empty());

  // Built again while that window exists: the build fails, without a word.
  auto again = build_single_monitor_overlay_window(*f->app, r, c, startup());
  ASSERT_FALSE(again.ok());
  // The failed rebuild empties the registry yet keeps the label list and logs nothing.
  EXPECT_TRUE(lock_overlay_registry()->empty());
  EXPECT_EQ(*lock_overlay_labels(), std::vector<std::string>{"region-overlay"});
  EXPECT_TRUE(diagnostics().empty());
}

}  // namespace
}  // namespace qv::overlay
