// A markup capture's overlay turning into its quick-markup window: the checks
// in their order, the commit, and what happens around it.
#include <thread>

#include "image/base64.h"
#include "image/png.h"
#include "overlay/quick_markup_promotion.h"
#include "overlay/tests/overlay_fixture.h"

namespace qv::overlay {
namespace {

using testing::OverlayTest;
using capture::CaptureAction;
using capture::CapturePhase;

// Encodes a blank w×h RGBA image into the same data URL form the promotion decodes.
std::string png_data_url(uint32_t w, uint32_t h) {
  image::RgbaImage img(w, h);
  return "data:image/png;base64," + image::base64_encode(*image::encode_png(img));
}

Json crop_json(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  return {{"x", x}, {"y", y}, {"width", w}, {"height", h}};
}

class Promotion : public OverlayTest {
 protected:
  // Same layout as the close tests, but the capture is a markup capture and every entry holds a
  // real 40×30 PNG.
  void SetUp() override {
    OverlayTest::SetUp();
    c = start(CaptureAction::Markup);
    for (const char* l : {"region-overlay-0", "region-overlay-1"}) {
      shell::WindowOptions o;
      o.label = l;
      ASSERT_TRUE(f->app->create_window(o).ok());
      insert_overlay_entry(l, {png_data_url(40, 30), std::nullopt, c});
      append_overlay_label(l);
    }
  }
  // The default crop spans x 2–11 and y 3–14, well inside the 40×30 source.
  Json args(const std::string& label, Json crop = crop_json(2, 3, 10, 12)) {
    return {{"sessionId", c.session_id.str()}, {"windowLabel", label}, {"crop", std::move(crop)}};
  }
  shell::fake::FakeAnswer promote(const std::string& caller, Json a) {
    return run("promote_overlay_to_quick_markup", std::move(a), caller);
  }
  // operator[] would create an entry for an unknown label; the cases only use existing ones.
  void set_image(const std::string& label, std::string url) { (*lock_overlay_registry())[label].image_data_url = url; }
  capture::CaptureSession session() { return *(*coordinator->lock())->session; }
  CaptureContinuation c;
};

TEST_F(Promotion, RefusalsComeInTheirOrderAndChangeNothing) {
  const std::string L1 = "region-overlay-1";
  auto other_session = args(L1);
  other_session["sessionId"] = Uuid::random().str();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string caller;
    Json a;
    std::string text;
  };
  auto earlier = c;
  earlier.request_id = Uuid::random();
  // The cases follow the order of the checks: caller, entry, session, registry match, data URL,
  // Base64, PNG, then crop. The crop cases fail on zero width, on x = 40 which equals the width,
  // and on y 29 + height 2 = 31 > 30.
  const std::vector<Case> cases = {
      {"foreign caller", [] {}, "region-overlay-0", args(L1), "Only the exact overlay window can promote its capture"},
      {"no entry", [] {}, "region-overlay-5", args("region-overlay-5"), "Overlay screenshot data is unavailable"},
      {"other session", [] {}, L1, other_session, "Overlay continuation does not own this Quick Markup session"},
      {"extra entry", [&] { insert_overlay_entry("region-overlay-2", {"data:,", std::nullopt, earlier}); }, L1,
       args(L1), "Overlay registry contains data outside the promoted capture"},
      {"entry of an earlier capture", [&] { (*lock_overlay_registry())["region-overlay-0"].continuation = earlier; },
       L1, args(L1), "Overlay registry contains data outside the promoted capture"},
      {"listed label without entry", [&] { remove_overlay_entry("region-overlay-0"); }, L1, args(L1),
       "Overlay registry contains data outside the promoted capture"},
      {"not a data URL", [&] { set_image(L1, "data:image/jpeg;base64,AAAA"); }, L1, args(L1),
       "Overlay screenshot is not a PNG data URL"},
      {"short", [&] { set_image(L1, "data:image/png"); }, L1, args(L1), "Overlay screenshot is not a PNG data URL"},
      {"bad Base64", [&] { set_image(L1, "data:image/png;base64,@@@"); }, L1, args(L1),
       "Overlay PNG base64 decode failed: invalid padded standard Base64"},
      {"bare prefix", [&] { set_image(L1, "data:image/png;base64,"); }, L1, args(L1), "Overlay PNG decode failed: "},
      {"not a PNG", [&] { set_image(L1, "data:image/png;base64,AAAA"); }, L1, args(L1), "Overlay PNG decode failed: "},
      {"crop width 0", [] {}, L1, args(L1, crop_json(0, 0, 0, 30)), "InvalidCrop { crop: PixelRect { x: 0, y: 0, "
                                                                      "width: 0, height: 30 }, source_bounds: "
                                                                      "SourceBounds { width: 40, height: 30 } }"},
      {"crop at x = W", [] {}, L1, args(L1, crop_json(40, 0, 1, 1)), "InvalidCrop"},
      {"crop past H", [] {}, L1, args(L1, crop_json(0, 29, 5, 2)), "InvalidCrop"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The registries are rebuilt for each case because the arrange steps change them. The windows
    // need no rebuilding since every case is refused.
    clear_overlay_registries();
    for (const char* l : {"region-overlay-0", "region-overlay-1"}) {
      insert_overlay_entry(l, {png_data_url(40, 30), std::nullopt, c});
      append_overlay_label(l);
    }
    k.arrange();
    // Read after arrange, because the "extra entry" case holds three entries.
    auto store_before = lock_overlay_registry()->size();
    auto r = promote(k.caller, k.a);
    // Only a prefix is compared, so "InvalidCrop" and "Overlay PNG decode failed: " match whatever
    // detail follows.
    EXPECT_EQ(r.error_text().substr(0, k.text.size()), k.text) << r.error_text();
    EXPECT_EQ(lock_overlay_registry()->size(), store_before);
    EXPECT_EQ(lock_overlay_labels()->size(), 2u);
    EXPECT_EQ(session().phase, CapturePhase::Selecting);
    EXPECT_FALSE(session().quick_markup.has_value());
    EXPECT_EQ(overlay_windows().size(), 2u);
  }
  // Arguments and the caller are read before anything else.
  EXPECT_EQ(promote("", args(L1)).error_text(), "current webview is not a WebviewWindow");
  EXPECT_EQ(promote(L1, {{"sessionId", c.session_id.str()}, {"windowLabel", L1}}).error_text(),
            "invalid args `crop` for command `promote_overlay_to_quick_markup`: command "
            "promote_overlay_to_quick_markup missing required key crop");
}

// A region continuation fails the ownership check. An Annotating session passes every overlay
// check but is refused when the source is installed, and the store keeps both entries.
TEST_F(Promotion, ARegionCaptureOrALaterPhaseCannotBePromoted) {
  auto region = c;
  region.action = CaptureAction::Region;
  for (auto& [label, entry] : *lock_overlay_registry()) entry.continuation = region;
  EXPECT_EQ(promote("region-overlay-1", args("region-overlay-1")).error_text(),
            "Overlay continuation does not own this Quick Markup session");

  for (auto& [label, entry] : *lock_overlay_registry()) entry.continuation = c;
  (*coordinator->lock())->session->phase = CapturePhase::Annotating;
  EXPECT_EQ(promote("region-overlay-1", args("region-overlay-1")).error_text(),
            "InvalidTransition { from: Annotating, next: Annotating }");
  EXPECT_EQ(lock_overlay_registry()->size(), 2u);
}

// A full-frame crop of the 40×30 image on the second overlay succeeds. The answer lists its five
// keys in a fixed order, only the promoted window remains, the store is empty, the labels keep
// just the promoted one, and the generation advances by one. The session moves to Annotating on
// that window, and the window is brought to the foreground.
TEST_F(Promotion, TheSecondMonitorsOverlayBecomesTheOnlyWindowWithTheSession) {
  uint64_t g = *lock_overlay_startup();
  auto r = promote("region-overlay-1", args("region-overlay-1", crop_json(0, 0, 40, 30)));
  ASSERT_EQ(r.kind, shell::fake::FakeAnswer::Kind::Value) << r.value.dump();
  EXPECT_EQ(r.value["sessionId"], c.session_id.str());
  EXPECT_EQ(r.value["sourceBounds"], (Json{{"width", 40}, {"height", 30}}));
  EXPECT_EQ(r.value["crop"], crop_json(0, 0, 40, 30));
  EXPECT_EQ(r.value["activeWindowLabel"], "region-overlay-1");
  // The returned PNG is byte for byte the one stored in the session.
  std::vector<uint8_t> png = r.value["png"].get<std::vector<uint8_t>>();
  EXPECT_EQ(image::decode_png(png)->width, 40u);
  std::vector<std::string> keys;
  for (auto& [k, v] : r.value.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"sessionId", "png", "sourceBounds", "crop", "activeWindowLabel"}));

  EXPECT_EQ(overlay_windows(), std::set<std::string>{"region-overlay-1"});
  EXPECT_TRUE(lock_overlay_registry()->empty());
  EXPECT_EQ(*lock_overlay_labels(), std::vector<std::string>{"region-overlay-1"});
  EXPECT_EQ(*lock_overlay_startup(), g + 1);
  auto s = session();
  EXPECT_EQ(s.phase, CapturePhase::Annotating);
  EXPECT_EQ(s.active_window_label, "region-overlay-1");
  EXPECT_EQ(s.quick_markup->window_label, "region-overlay-1");
  EXPECT_EQ(s.quick_markup->source_png, png);
  EXPECT_TRUE(fake().window("region-overlay-1")->state().visible);
  ASSERT_FALSE(focus->calls("foreground").empty());
  EXPECT_EQ(focus->calls("foreground").back().window, *f->app->get_window("region-overlay-1")->native_handle());

  // The capture is promoted once.
  EXPECT_EQ(promote("region-overlay-1", args("region-overlay-1")).error_text(), "Overlay screenshot data is unavailable");
}

// The commit has already happened when the focus step finds no window. The session is then
// cancelled and released, and no overlay window is left.
TEST_F(Promotion, AWindowGoneBeforeTheFocusStepCancelsTheCommittedSession) {
  // The store names an overlay whose window never existed: every check passes.
  clear_overlay_registries();
  insert_overlay_entry("region-overlay-0", {png_data_url(40, 30), std::nullopt, c});
  append_overlay_label("region-overlay-0");
  insert_overlay_entry("region-overlay-3", {png_data_url(40, 30), std::nullopt, c});
  append_overlay_label("region-overlay-3");
  auto r = promote("region-overlay-3", args("region-overlay-3"));
  EXPECT_EQ(r.error_text(),
            "Quick Markup promotion committed but window cleanup failed: Promoted overlay window region-overlay-3 no "
            "longer exists");
  EXPECT_FALSE((*coordinator->lock())->session.has_value());  // cancelled and released
  EXPECT_TRUE(overlay_windows().empty());
}

// The locks serialise the two promotions. The winner empties the store, so the loser fails at the
// entry lookup, and only the winner's window survives.
TEST_F(Promotion, TwoOverlaysPromotingAtOnceLeaveOneWinner) {
  auto a = fake().invoke_as("region-overlay-0", "promote_overlay_to_quick_markup", args("region-overlay-0"));
  auto b = fake().invoke_as("region-overlay-1", "promote_overlay_to_quick_markup", args("region-overlay-1"));
  ASSERT_TRUE(fake().pump_until([&] { return a->answered() && b->answered(); }));
  auto ra = a->answer(), rb = b->answer();
  bool a_won = ra.kind == shell::fake::FakeAnswer::Kind::Value;
  const auto& loser = a_won ? rb : ra;
  EXPECT_NE(a_won, rb.kind == shell::fake::FakeAnswer::Kind::Value);
  EXPECT_EQ(loser.error_text(), "Overlay screenshot data is unavailable");
  std::string winner = a_won ? "region-overlay-0" : "region-overlay-1";
  EXPECT_EQ(overlay_windows(), std::set<std::string>{winner});
  EXPECT_EQ(session().quick_markup->window_label, winner);
}

// Which command takes the locks first decides among three outcomes. In every one of them the store
// ends up empty.
TEST_F(Promotion, APromotionRacingACloseEndsInOneConsistentState) {
  auto close = fake().invoke_as("region-overlay-0", "close_overlay_window",
                                {{"windowLabel", "region-overlay-0"}, {"continuation", testing::to_args(c)}});
  auto p = fake().invoke_as("region-overlay-1", "promote_overlay_to_quick_markup", args("region-overlay-1"));
  ASSERT_TRUE(fake().pump_until([&] { return close->answered() && p->answered(); }));
  const std::string promoted_gone =
      "Quick Markup promotion committed but window cleanup failed: Promoted overlay window region-overlay-1 no "
      "longer exists";
  auto answer = p->answer();
  // Returns nullopt once the session has been cancelled and released.
  auto phase = [&] {
    auto& s = (*coordinator->lock())->session;
    return s ? std::optional(s->phase) : std::nullopt;
  };
  if (answer.kind == shell::fake::FakeAnswer::Kind::Value) {
    // The promotion came first: the close no longer finds its capture's entry.
    EXPECT_EQ(close->answer().value, false);
    EXPECT_EQ(overlay_windows(), std::set<std::string>{"region-overlay-1"});
    EXPECT_EQ(phase(), CapturePhase::Annotating);
  } else if (answer.error_text() == promoted_gone) {
    // The close took the windows after the promotion's checks: the committed
    // session is cancelled.
    EXPECT_TRUE(overlay_windows().empty());
    EXPECT_NE(phase(), CapturePhase::Annotating);
  } else {
    EXPECT_EQ(answer.error_text(), "Overlay screenshot data is unavailable");
    EXPECT_TRUE(overlay_windows().empty());
    EXPECT_EQ(phase(), CapturePhase::Selecting);
  }
  EXPECT_TRUE(lock_overlay_registry()->empty());
}

}  // namespace
}  // namespace qv::overlay
