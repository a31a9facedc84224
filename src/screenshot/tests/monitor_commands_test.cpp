/*
 * Drives the monitor and platform-stub commands through CommandFixture, which routes each name to
 * its arm and answers inline, then checks the JSON answers and error texts. Monitors, toolkit
 * monitors and the cursor are set on the fixture's FakeScreen before each call.
 */
#include "screenshot/monitor_commands.h"

#include <gtest/gtest.h>

#include "screenshot/tests/command_fixture.h"

namespace qv::screenshot {
namespace {

using command::Mode;
using testing::CommandFixture;

// Every route is Sync, so each call answers inline and leaves no runtime task for the fixture's
// destructor to wait on.
CommandFixture fixture() {
  return CommandFixture({{"get_monitors", {Mode::Sync, get_monitors_arm}},
                         {"get_monitors_with_dpi", {Mode::Sync, get_monitors_with_dpi_arm}},
                         {"get_cursor_monitor", {Mode::Sync, get_cursor_monitor_arm}},
                         {"check_screen_permission", {Mode::Sync, permission_granted_arm}},
                         {"request_accessibility_permission", {Mode::Sync, permission_granted_arm}},
                         {"check_wayland", {Mode::Sync, check_wayland_arm}},
                         {"open_screen_recording_settings", {Mode::Sync, open_settings_arm}}});
}

TEST(MonitorCommands, AnswerTheMonitorRecordsOrTheTexts) {
  CommandFixture f = fixture();
  f.screen->set_monitors({{11, "DUMMY0", 0, 0, 1920, 1080, true}, {12, "DUMMY1", 1920, 0, 1920, 1080, false}});
  f.screen->set_toolkit_monitors({{"", 0, 0, 1920, 1080, 2.0}, {"", 1920, 0, 1920, 1080, 2.0}});
  f.screen->set_cursor(platform::CursorPosition{2500, 10});

  auto plain = f.call("get_monitors");
  ASSERT_TRUE(plain.ok());
  // get_monitors reports scale_factor 1.0 even though the toolkit lists 2.0; only
  // get_monitors_with_dpi gives 2.0.
  EXPECT_EQ(plain.value.dump(),
            R"([{"id":11,"name":"DUMMY0","width":1920,"height":1080,"x":0,"y":0,"is_primary":true,"scale_factor":1.0},)"
            R"({"id":12,"name":"DUMMY1","width":1920,"height":1080,"x":1920,"y":0,"is_primary":false,"scale_factor":1.0}])");
  auto scaled = f.call("get_monitors_with_dpi");
  EXPECT_EQ(scaled.value[1]["scale_factor"].dump(), "2.0");
  // x 2500 lies within the second monitor's 1920–3839, and its factor is still 1.0 despite the
  // toolkit's 2.0.
  auto cursor = f.call("get_cursor_monitor");
  EXPECT_EQ(cursor.value["id"], 12);
  EXPECT_EQ(cursor.value["scale_factor"].dump(), "1.0");

  f.screen->set_cursor(std::nullopt);
  EXPECT_EQ(f.call("get_cursor_monitor").error_text(), "Failed to get cursor position");
  f.screen->fail(platform::ScreenOp::Monitors, "Failed to enumerate monitors: X error BadImplementation");
  // The injected enumeration text reaches both listing commands unchanged.
  EXPECT_EQ(f.call("get_monitors").error_text(), "Failed to enumerate monitors: X error BadImplementation");
  EXPECT_EQ(f.call("get_monitors_with_dpi").error_text(), "Failed to enumerate monitors: X error BadImplementation");
}

TEST(PlatformStubs, AnswerTheirConstantsWhateverTheArguments) {
  CommandFixture f = fixture();
  // An empty object, an object with an unknown key and an array all get the same constant answers.
  for (const Json& args : {Json::object(), Json{{"anything", 1}}, Json::array()}) {
    EXPECT_EQ(f.call("check_screen_permission", args).value, true);
    EXPECT_EQ(f.call("request_accessibility_permission", args).value, true);
    EXPECT_TRUE(f.call("check_wayland", args).value.is_null());
    auto settings = f.call("open_screen_recording_settings", args);
    EXPECT_TRUE(settings.ok());
    EXPECT_TRUE(settings.value.is_null());
  }
}

}  // namespace
}  // namespace qv::screenshot
