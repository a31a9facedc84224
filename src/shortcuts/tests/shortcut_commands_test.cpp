// update_shortcuts and set_printscreen_enabled on an assembled application
// with the fake shortcut service.
#include "shortcuts/shortcut_commands.h"

#include "app/tests/app_fixture.h"
#include "platform/fake/shortcuts_fake.h"

namespace qv::shortcuts {
namespace {

using platform::Key;
using platform::Shortcut;

// The bare PrintScreen key, as set_printscreen_enabled registers it.
const Shortcut kPrint{0, Key::PrintScreen};

// The main page's map gives the first row under its other name, capture, and adds save and copy,
// which the reader ignores.
Json page_map() {
  return {{"capture", "CommandOrControl+Option+1"},  {"captureRegion", "CommandOrControl+Option+2"},
          {"captureWindow", "CommandOrControl+Option+3"}, {"captureOcr", "CommandOrControl+Option+4"},
          {"captureQuick", "CommandOrControl+Option+5"},  {"captureBeautify", "CommandOrControl+Option+6"},
          {"captureGif", "CommandOrControl+Shift+G"},     {"captureScroll", "CommandOrControl+Shift+S"},
          {"captureTranslate", "CommandOrControl+Option+7"}, {"captureMarkup", "CommandOrControl+Option+9"},
          {"save", "CommandOrControl+S"},                 {"copy", "CommandOrControl+C"}};
}

class Shortcuts : public app::testing::AppFixture {
 protected:
  // The flag is reset because it is process-wide and an earlier test may have left it on; the fake
  // service is installed before the application is built.
  void SetUp() override {
    AppFixture::SetUp();
    reset_shortcut_state_for_tests();
    service_ = std::make_shared<platform::FakeShortcutService>();
    platform::set_shortcut_service(service_);
    build();
  }
  void TearDown() override {
    AppFixture::TearDown();
    // The service is removed only after the application is torn down, and the flag is reset for
    // the next test.
    platform::set_shortcut_service(nullptr);
    reset_shortcut_state_for_tests();
  }
  shell::fake::FakeAnswer update(const Json& config) {
    return fake().page("main")->call("update_shortcuts", {{"config", config}});
  }
  shell::fake::FakeAnswer printscreen(bool on) {
    return fake().page("main")->call("set_printscreen_enabled", {{"enabled", on}});
  }
  // Runs f on the main thread, where the service's handlers run.
  void on_main(const std::function<void()>& f) { ASSERT_TRUE(app_->run_on_main_thread(f).ok()); }
  std::shared_ptr<platform::FakeShortcutService> service_;
};

// Every row registers in table order after the single clear-all, the answer is an empty failure
// list, and each registration prints one line.
TEST_F(Shortcuts, TheDefaultMapRegistersEveryRowInOrderAndPrintsEach) {
  ::testing::internal::CaptureStdout();
  auto answer = update(page_map());
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(answer.ok()) << answer.error_text();
  EXPECT_EQ(answer.value, Json::array());
  EXPECT_EQ(service_->registered().size(), 10u);
  EXPECT_EQ(service_->log().front(), "-*");
  EXPECT_EQ(service_->log()[1], "+Control+Alt+Digit1");
  EXPECT_EQ(service_->log().back(), "+Control+Alt+Digit9");
  EXPECT_NE(out.find("Registered shortcut: CommandOrControl+Option+1 -> hotkey-capture\n"), std::string::npos);
  EXPECT_NE(out.find("Registered shortcut: CommandOrControl+Option+9 -> hotkey-capture-markup\n"), std::string::npos);
  size_t lines = 0;
  // Counts matches by restarting each search one character past the last hit.
  for (size_t at = 0; (at = out.find("Registered shortcut: ", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 10u);
}

TEST_F(Shortcuts, FailedRowsAreReportedAndCostOnlyTheirRow) {
  // The fake refuses row 3's combination as held by another program.
  service_->hold_elsewhere({platform::kControl | platform::kAlt, Key::Digit3});
  Json config = page_map();
  // An empty row is skipped and gives no entry.
  config["captureOcr"] = "";
  config["captureQuick"] = "F5";
  // Blank text trims to one empty piece and fails to parse, but the entry quotes the untrimmed
  // text.
  config["captureBeautify"] = "   ";
  config["captureGif"] = "Ctrl+Alt+1";  // the shortcut of row 1 in other words
  // Absent captureScroll and null captureMarkup are allowed, and those rows are simply not
  // registered.
  config.erase("captureScroll");
  config["captureMarkup"] = nullptr;
  auto answer = update(config);
  ASSERT_TRUE(answer.ok()) << answer.error_text();
  // Entries keep row order, and each holds the row's label, its text and the failure.
  EXPECT_EQ(answer.value, Json::array({
                              "Capture Window (CommandOrControl+Option+3): the key combination Control+Alt+Digit3 is "
                              "taken by another program",
                              "Quick Capture (F5): Invalid hotkey format: F5",
                              "Capture Beautify (   ): Invalid hotkey format:    ",
                              "GIF Recording (Ctrl+Alt+1): HotKey already registered: Control+Alt+Digit1",
                          }));
  EXPECT_EQ(service_->registered().size(), 3u);  // rows 1, 2 and 9
}

// Configs that fail to read are answered with the argument error and change nothing, while capture
// can be replaced by its own name, captureScreen.
TEST_F(Shortcuts, UnreadableConfigsChangeNothing) {
  ASSERT_TRUE(update(page_map()).ok());
  const auto before = service_->log().size();
  Json both = page_map();
  both["captureScreen"] = "Alt+Shift+1";
  Json no_gif = page_map();
  no_gif.erase("captureGif");
  Json null_region = page_map();
  null_region["captureRegion"] = nullptr;
  // The bad configs are both names at once, a missing or null required row, and maps that are not
  // objects.
  for (const Json& bad : {both, no_gif, null_region, Json("Alt+1"), Json::array()}) {
    auto answer = update(bad);
    EXPECT_FALSE(answer.ok()) << bad.dump();
    EXPECT_NE(answer.error_text().find("invalid args `config` for command `update_shortcuts`"), std::string::npos)
        << answer.error_text();
  }
  // The log did not grow, so neither a clear-all nor any registration ran for the refused configs.
  EXPECT_EQ(service_->log().size(), before);
  // With capture removed, captureScreen alone is read as row 0.
  Json renamed = page_map();
  renamed.erase("capture");
  renamed["captureScreen"] = "Alt+Shift+1";
  ASSERT_TRUE(update(renamed).ok());
  EXPECT_TRUE(service_->is_registered({platform::kAlt | platform::kShift, Key::Digit1}));
}

// Presses emit once with a null payload and releases emit nothing; capture rows need a window
// labelled main, while PrintScreen does not.
TEST_F(Shortcuts, APressEmitsOnceToEveryPageAndOnlyWithAMainWindow) {
  ASSERT_TRUE(update(page_map()).ok());
  ASSERT_TRUE(printscreen(true).ok());
  const Shortcut region{platform::kControl | platform::kAlt, Key::Digit2};
  on_main([&] {
    service_->press(region);
    service_->release(region);
    service_->press(kPrint);
    service_->release(kPrint);
  });
  auto main = fake().page("main");
  EXPECT_EQ(main->received("hotkey-capture-region").size(), 1u);
  EXPECT_TRUE(main->received("hotkey-capture-region")[0].payload.is_null());
  EXPECT_EQ(main->received("printscreen-pressed").size(), 1u);

  // Destroying main and opening pin-1 leaves a page that could receive the events.
  ASSERT_TRUE(fake().window("main")->destroy().ok());
  ASSERT_TRUE(app_->create_window(shell::WindowOptions{.label = "pin-1"}).ok());
  on_main([&] {
    service_->press(region);
    service_->press(kPrint);
  });
  auto pin = fake().page("pin-1");
  // There is no main window, so the region hotkey emits nothing, while PrintScreen still reaches
  // pin-1.
  EXPECT_TRUE(pin->received("hotkey-capture-region").empty());
  EXPECT_EQ(pin->received("printscreen-pressed").size(), 1u);
}

// Enabling twice registers PrintScreen once; an update then removes it and adds it back last, and
// disabling removes only PrintScreen.
TEST_F(Shortcuts, PrintScreenFollowsItsFlagAcrossUpdates) {
  ASSERT_TRUE(printscreen(true).ok());
  ASSERT_TRUE(printscreen(true).ok());
  EXPECT_EQ(std::count(service_->log().begin(), service_->log().end(), "+PrintScreen"), 1);

  ASSERT_TRUE(update(page_map()).ok());
  EXPECT_EQ(service_->log().back(), "+PrintScreen") << "released by the update and registered last";
  EXPECT_TRUE(service_->is_registered(kPrint));

  ASSERT_TRUE(printscreen(false).ok());
  EXPECT_FALSE(service_->is_registered(kPrint));
  EXPECT_EQ(service_->registered().size(), 10u) << "capture rows untouched";
  const auto before = service_->log().size();
  ::testing::internal::CaptureStderr();
  // Disabling a key that is already disabled prints nothing and makes no logged service call.
  ASSERT_TRUE(printscreen(false).ok());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(service_->log().size(), before);
}

// A PrintScreen held elsewhere fails the command with the prefixed text, prints the same text to
// stderr, and leaves the flag on.
TEST_F(Shortcuts, APrintScreenTakenElsewhereIsReportedAndTriedAgain) {
  service_->hold_elsewhere(kPrint);
  ::testing::internal::CaptureStderr();
  auto answer = printscreen(true);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string expected =
      "Failed to register PrintScreen shortcut: the key combination PrintScreen is taken by another program";
  EXPECT_EQ(answer.error_text(), expected);
  EXPECT_EQ(err, "[PrintScreen] Registration failed: " + expected + "\n");
  EXPECT_TRUE(printscreen_enabled()) << "the flag stays on so the next update tries again";
  // The next update tries again and reports PrintScreen as its only entry, since every capture row
  // registers.
  auto reply = update(page_map());
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply.value, Json::array({"PrintScreen: " + expected}));
  // Switching off clears the flag even though the key never registered.
  ASSERT_TRUE(printscreen(false).ok());
  EXPECT_FALSE(printscreen_enabled());
}

// Without the argument, or with a non-boolean value, the command is refused and the flag stays
// off.
TEST_F(Shortcuts, AbsentFlagIsRefused) {
  EXPECT_FALSE(fake().page("main")->call("set_printscreen_enabled").ok());
  EXPECT_FALSE(fake().page("main")->call("set_printscreen_enabled", {{"enabled", "yes"}}).ok());
  EXPECT_FALSE(printscreen_enabled());
}

}  // namespace
}  // namespace qv::shortcuts
