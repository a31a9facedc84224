// Start-up, main window visibility, close-to-tray, the second launch and the
// window events other modules rely on.
#include "app/main_window.h"

#include "app/state/pin_state.h"
#include "app/state/translation_popup_state.h"
#include "app/tests/app_fixture.h"
#include "app/window_events.h"

namespace qv::app {
namespace {

using testing::AppFixture;
using MainWindow = AppFixture;

TEST_F(MainWindow, OnlyMainExistsAtStartAndStaysHiddenUntilThePageIsReady) {
  auto app = build();
  ASSERT_TRUE(app);
  // At start, only the main window exists.
  EXPECT_EQ(app->window_labels(), std::vector<std::string>{"main"});
  auto main = fake().window("main");
  const auto& o = main->options();
  EXPECT_EQ(o.title, "Quorvane");
  EXPECT_EQ(o.url, "index.html");
  EXPECT_EQ(o.size.width, 1200);
  EXPECT_EQ(o.size.height, 800);
  EXPECT_EQ(o.min_size->width, 800);
  EXPECT_EQ(o.min_size->height, 600);
  EXPECT_TRUE(o.center);
  EXPECT_FALSE(o.file_drop);
  // Main is created hidden; only the ready command shows it.
  EXPECT_FALSE(main->state().visible);
  // The setup step made the tray and the local data folder.
  EXPECT_TRUE(main_tray());
  // The setup step has already created the local data folder, before any page call.
  EXPECT_TRUE(std::filesystem::is_directory(data_dir()));

  // Marking the page ready both shows and focuses main when no startup file asks otherwise.
  EXPECT_TRUE(main->page().call("mark_main_window_ready").ok());
  EXPECT_TRUE(main->state().visible);
  EXPECT_TRUE(main->state().focused);
}

TEST_F(MainWindow, StartMinimizedFollowsTheStartupFile) {
  struct Case {
    const char* file;
    bool shown;
  } cases[] = {
      {nullptr, true},
      {"{\n  \"start_minimized\": true\n}", false},
      {"{\"start_minimized\": false}", true},
      {"{}", true},
      {"{\"start_minimized\": \"true\"}", true},
      {"{\"other\": [1, {\"x\": 2}], \"start_minimized\": true}", false},
      {"{\"start_minimized\": true} trailing", true},
      {"{\"start_minimized\": true, \"start_minimized\": true}", true},
      {"not json", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    // Clears any file left by the previous case, so the no-file case really starts without one.
    std::filesystem::remove_all(data_dir());
    if (c.file) write_startup_config(c.file);
    auto app = build();
    auto main = fake().window("main");
    EXPECT_TRUE(main->page().call("mark_main_window_ready").ok());
    EXPECT_EQ(main->state().visible, c.shown);
    // TearDown then SetUp gives each case a fresh temporary root, fresh environment variables and
    // a fresh tray.
    TearDown();
    SetUp();
  }
}

TEST_F(MainWindow, CloseRequestHidesWhileCloseToTrayIsSetAndClosesAfterwards) {
  auto app = build();
  auto main = fake().window("main");
  ASSERT_TRUE(main->page().call("show_window").ok());
  // While close-to-tray is on, a user close only hides main and sends the close-requested event to
  // the page once.
  main->user_close();
  EXPECT_TRUE(main->alive());
  EXPECT_FALSE(main->state().visible);
  EXPECT_EQ(main->page().received(kMainCloseRequestedEvent).size(), 1u);

  // A refused set leaves close-to-tray on, so the next close still hides.
  auto refused = main->page().call("set_close_to_tray", {{"value", "no"}});
  EXPECT_EQ(refused.error_text(),
            "invalid args `value` for command `set_close_to_tray`: invalid type: string \"no\", expected a boolean");
  main->user_close();
  EXPECT_TRUE(main->alive());

  ASSERT_TRUE(main->page().call("set_close_to_tray", {{"value", false}}).ok());
  main->user_close();
  // Once the flag is false, a close destroys main and its page disappears.
  EXPECT_FALSE(main->alive());
  EXPECT_EQ(fake().page("main"), nullptr);
}

TEST_F(MainWindow, WindowCommandsWithoutMainAnswerMainWindowNotFound) {
  auto app = build();
  auto page = fake().page("main");
  ASSERT_TRUE(page->call("hide_to_tray").ok());
  EXPECT_FALSE(fake().window("main")->state().visible);
  ASSERT_TRUE(fake().window("main")->destroy().ok());
  for (const char* command : {"hide_window", "show_window", "mark_main_window_ready", "hide_to_tray"}) {
    // With main destroyed, each window command invoked from an empty label answers "Main window
    // not found".
    EXPECT_EQ(fake().invoke_as("", command, Json::object())->wait().error_text(), "Main window not found") << command;
  }
}

TEST_F(MainWindow, SecondLaunchRestoresAndFocusesAMinimizedMain) {
  auto app = build();
  auto main = fake().window("main");
  ASSERT_TRUE(main->minimize().ok());
  // A second launch restores, shows and focuses main; its arguments and working folder do not
  // change this.
  on_second_instance(*app, {"quorvane", "--extra"}, "/");
  EXPECT_TRUE(main->state().visible);
  EXPECT_FALSE(main->state().minimized);
  EXPECT_TRUE(main->state().focused);
}

TEST_F(MainWindow, DestroyedPinLeavesNoTraceInThePinRegistry) {
  auto app = build();
  auto pins = app->state<PinState>();
  // "pin-0" appears twice in the order list and both entries must go. "pin-2" has no data but must
  // stay.
  pins->order = {"pin-0", "pin-1", "pin-0", "pin-2"};
  pins->pins["pin-0"] = PinData{"x", 1, 1};
  pins->pins["pin-1"] = PinData{"y", 1, 1};
  on_window_event(*app, "pin-0", shell::WindowEvent{shell::WindowEvent::Kind::Destroyed});
  EXPECT_EQ(pins->order, (std::vector<std::string>{"pin-1", "pin-2"}));
  EXPECT_EQ(pins->pins.count("pin-0"), 0u);
  EXPECT_EQ(pins->pins.count("pin-1"), 1u);
}

TEST_F(MainWindow, OverlayAndQuickMarkupDestructionStartTheCleanupTask) {
  // Static storage lets a captureless lambda record the labels handed to the clean-up hook.
  static std::mutex mutex;
  static std::vector<std::string> seen;
  set_window_destroyed_cleanup([](shell::AppPtr, std::string label) {
    std::lock_guard lock(mutex);
    seen.push_back(label);
  });
  auto app = build();
  for (const char* label : {"region-overlay", "region-overlay-3", "quick-markup", "quick-markup-2", "pin-0"})
    on_window_event(*app, label, shell::WindowEvent{shell::WindowEvent::Kind::Destroyed});
  // Polls for up to 500 × 2 ms for the three expected labels.
  for (int i = 0; i < 500; ++i) {
    std::lock_guard lock(mutex);
    if (seen.size() >= 3) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The extra wait gives a wrongly started task, such as one for "pin-0", time to show up before
  // the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  set_window_destroyed_cleanup(nullptr);
  std::lock_guard lock(mutex);
  // Clean-up tasks may finish in any order, so the labels are sorted before comparing.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"quick-markup", "region-overlay", "region-overlay-3"}));
}

TEST_F(MainWindow, TranslationPopupGeometryIsStoredInLogicalPixels) {
  auto app = build();
  ASSERT_TRUE(app->create_window(shell::WindowOptions{.label = "translation-popup"}).ok());
  // At scale 1.5, physical values are divided by 1.5: position 300,150 becomes 200,100, and size
  // 600×300 becomes 400×200.
  fake().window("translation-popup")->set_scale(1.5);
  shell::WindowEvent moved{shell::WindowEvent::Kind::Moved};
  moved.position = {300, 150};
  on_window_event(*app, "translation-popup", moved);
  shell::WindowEvent left{shell::WindowEvent::Kind::Moved};
  shell::WindowEvent resized{shell::WindowEvent::Kind::Resized};
  resized.size = {600, 300};
  on_window_event(*app, "translation-popup", resized);
  auto popup = app->state<TranslationPopupState>();
  EXPECT_DOUBLE_EQ(popup->position->x, 200);
  EXPECT_DOUBLE_EQ(popup->position->y, 100);
  EXPECT_DOUBLE_EQ(popup->size->width, 400);
  EXPECT_DOUBLE_EQ(popup->size->height, 200);
  left.position = {-300, 0};
  // A move to -300 is stored as -200, so negative positions are kept and converted in the same
  // way.
  on_window_event(*app, "translation-popup", left);
  EXPECT_DOUBLE_EQ(popup->position->x, -200);
}

}  // namespace
}  // namespace qv::app
