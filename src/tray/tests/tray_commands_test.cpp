// The update commands and the tray handlers on an assembled application.
#include <fstream>

#include "app/state/close_to_tray_state.h"
#include "app/tests/app_fixture.h"
#include "app/run_events.h"
#include "tray/tray_events.h"

namespace qv::tray {
namespace {

using Tray = app::testing::AppFixture;

std::string label_of(const std::vector<platform::TrayMenuItem>& menu, const std::string& id) {
  for (const auto& e : menu)
    if (e.id == id) return e.label;
  return "<none>";
}

TEST_F(Tray, CreatedAtStartWithItsTooltipIconAndMenu) {
  build();
  auto icon = main_tray();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->spec().tooltip, "Quorvane");
  EXPECT_FALSE(icon->spec().menu_on_left_click);
  // A 32 by 32 RGBA image holds 32*32*4 = 4096 bytes.
  EXPECT_EQ(icon->spec().icon.width, 32u);
  EXPECT_EQ(icon->spec().icon.height, 32u);
  EXPECT_EQ(icon->spec().icon.rgba.size(), 32u * 32u * 4u);
  // 19 entries: 16 items and 3 separators, as the menu test lists them.
  EXPECT_EQ(icon->menu().size(), 19u);
}

TEST_F(Tray, FailingTrayFailsStartUp) {
  // The next create fails, so assembling a fresh application fails with that text unchanged.
  trays_->fail_next_create("no host");
  shell::Builder builder(shell::make_fake_backend());
  app::assemble(builder);
  auto app = builder.build(app::app_config());
  ASSERT_FALSE(app.ok());
  EXPECT_EQ(app.error(), "no host");
}

TEST_F(Tray, LanguageAndShortcutUpdatesRebuildTheMenu) {
  build();
  auto page = fake().page("main");
  ASSERT_TRUE(page->call("update_tray_language", {{"language", "de"}}).ok());
  EXPECT_EQ(label_of(main_tray()->menu(), "show"), "Quorvane öffnen");
  // zh-CN is normalised to English, and "en", not the given code, is what is stored.
  ASSERT_TRUE(page->call("update_tray_language", {{"language", "zh-CN"}}).ok());
  EXPECT_EQ(label_of(main_tray()->menu(), "show"), "Open Quorvane");
  EXPECT_EQ(current_tray_language(), "en");

  ASSERT_TRUE(page->call("update_tray_shortcuts",
                         {{"shortcuts", {{"capture", "CommandOrControl+Option+1"}, {"capture_markup", "Alt+M"}}}})
                  .ok());
  auto menu = main_tray()->menu();
  // The stored "capture" key labels capture_screen, with CommandOrControl shown as Ctrl;
  // capture_region, absent from the map, keeps its default.
  EXPECT_EQ(label_of(menu, "capture_screen"), "Capture Screen  Ctrl+Option+1");
  EXPECT_EQ(label_of(menu, "capture_markup"), "Quick Markup  Alt+M");
  EXPECT_EQ(label_of(menu, "capture_region"), "Capture Region  Ctrl+Alt+2");
  // Replaced, not merged.
  ASSERT_TRUE(page->call("update_tray_shortcuts", {{"shortcuts", {{"capture", "Alt+1"}}}}).ok());
  // capture_markup is back to its default because the new map holds only capture.
  EXPECT_EQ(label_of(main_tray()->menu(), "capture_markup"), "Quick Markup  Ctrl+Alt+9");
  // A refused map leaves the earlier one in force.
  EXPECT_FALSE(page->call("update_tray_shortcuts", {{"shortcuts", {{"capture", 5}}}}).ok());
  EXPECT_EQ(label_of(main_tray()->menu(), "capture_screen"), "Capture Screen  Alt+1");

  // The language update reports the menu failure as its error text.
  main_tray()->fail_next_set_menu("refused");
  EXPECT_EQ(page->call("update_tray_language", {{"language", "fr"}}).error_text(), "Failed to set tray menu: refused");
  // With the shortcut lock poisoned, even an empty map is refused.
  poison_tray_shortcuts_for_tests();
  EXPECT_EQ(page->call("update_tray_shortcuts", {{"shortcuts", Json::object()}}).error_text(),
            "poisoned lock: another task failed inside");
}

TEST_F(Tray, WithoutTheTrayTheValueIsStoredForTheNextRebuild) {
  build();
  // An empty fake service holds no main tray, so the update errors out yet still stores the
  // language.
  platform::set_tray_service(std::make_shared<platform::FakeTrayService>());
  EXPECT_EQ(fake().page("main")->call("update_tray_language", {{"language", "pl"}}).error_text(), "Tray icon not found");
  EXPECT_EQ(current_tray_language(), "pl");
}

TEST_F(Tray, ItemsAnnounceCapturesAndRevealTheWindowOnlyWhereMeant) {
  build();
  auto main = fake().window("main");
  auto page = fake().page("main");
  // Minimised first, the window must not become visible while the silent items each send one
  // event.
  ASSERT_TRUE(main->minimize().ok());
  const std::pair<const char*, const char*> silent[] = {{"capture_region", "tray-capture-region"},
                                                         {"capture_scroll", "tray-capture-scroll"},
                                                         {"upload_last_screenshot", "tray-upload-last"}};
  for (auto [id, event] : silent) {
    main_tray()->choose(id);
    EXPECT_EQ(page->received(event).size(), 1u) << id;
  }
  EXPECT_FALSE(main->state().visible);

  const std::pair<const char*, const char*> revealing[] = {
      {"about", "tray-about"}, {"preferences", "tray-preferences"}, {"check_updates", "tray-check-updates"}};
  // Each revealing item is tried on a hidden window and must leave it visible, unminimised and
  // focused.
  for (auto [id, event] : revealing) {
    ASSERT_TRUE(main->hide().ok());
    main_tray()->choose(id);
    EXPECT_TRUE(main->state().visible) << id;
    EXPECT_FALSE(main->state().minimized) << id;
    EXPECT_TRUE(main->state().focused) << id;
    EXPECT_EQ(page->received(event).size(), 1u) << id;
  }
  ::testing::internal::CaptureStdout();
  main_tray()->choose("capture_quick");
  main_tray()->choose("capture_screen");
  // Only capture_quick prints a line; capture_screen prints nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Tray: Quick Capture\n");
  EXPECT_EQ(page->received("tray-capture-quick").size(), 1u);
  main_tray()->choose("Quit");  // ids are case-sensitive: nothing happens
  EXPECT_FALSE(fake().loop_gone());
}

TEST_F(Tray, OnlyAReleasedLeftClickShowsTheWindow) {
  build();
  auto main = fake().window("main");
  using platform::TrayClick;
  // A left press, a right release, a left double click and a hover each leave the window hidden.
  for (TrayClick click : {TrayClick{TrayClick::Kind::Click, TrayClick::Button::Left, TrayClick::State::Pressed},
                          TrayClick{TrayClick::Kind::Click, TrayClick::Button::Right, TrayClick::State::Released},
                          TrayClick{TrayClick::Kind::DoubleClick, TrayClick::Button::Left, TrayClick::State::Released},
                          TrayClick{TrayClick::Kind::Enter}}) {
    main_tray()->click(click);
    EXPECT_FALSE(main->state().visible);
  }
  main_tray()->click(TrayClick{TrayClick::Kind::Click, TrayClick::Button::Left, TrayClick::State::Released});
  EXPECT_TRUE(main->state().visible);
  EXPECT_TRUE(main->state().focused);
}

TEST_F(Tray, QuitTracesOnceAndExitsWithZero) {
  build();
  // Routes run events through the application's handler, so the quit path reaches its exit code
  // and trace.
  fake().set_run_event_handler([](shell::App& a, const shell::RunEvent& e) { app::on_run_event(a, e); });
  main_tray()->choose("quit");
  fake().pump_until([&] { return fake().loop_gone(); });
  EXPECT_EQ(fake().exit_code(), 0);
  std::ifstream log(data_dir() / "quorvane-support-trace.log");
  std::string text((std::istreambuf_iterator<char>(log)), {});
  // The text is compared from its first tab on, so the log must hold a single quit trace line.
  EXPECT_EQ(text.substr(text.find('\t')), "\t1.26.2\tboundary-v1\ttray.quit_received\t\n");
}

TEST_F(Tray, WithoutMainEveryItemButQuitDoesNothing) {
  build();
  ASSERT_TRUE(fake().window("main")->destroy().ok());
  // With main destroyed, none of these items recreates a window.
  for (const char* id : {"show", "about", "capture_screen", "upload_last_screenshot"}) main_tray()->choose(id);
  EXPECT_EQ(app_->window_labels().size(), 0u);
}

}  // namespace
}  // namespace qv::tray
