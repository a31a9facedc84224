// Name matching, argument refusals through real commands, sync and async
// arms, and the commands answered inside the dispatcher.
#include "app/dispatcher.h"

#include <future>
#include <set>
#include <typeindex>

#include "app/state/close_to_tray_state.h"
#include "app/state/pin_state.h"
#include "recording/gif/gif_state.h"
#include "recording/scroll_state.h"
#include "app/state/translation_popup_state.h"
#include "capture/session/capture_coordinator.h"
#include "platform/fake/screen_fake.h"
#include "shell/thread_pool_runtime.h"

#include "app/tests/app_fixture.h"

namespace qv::app {
namespace {

using Dispatcher = testing::AppFixture;

// Runs without an application: every row of the command table needs a distinct name and a non-null
// arm.
TEST(CommandTable, NamesAreUniqueAndEveryRowHasAnArm) {
  std::set<std::string_view> names;
  for (const auto& row : command_table()) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_NE(row.arm, nullptr) << row.name;
  }
}

TEST_F(Dispatcher, OnlyTheExactNameIsRecognised) {
  build();
  // Case changes, surrounding spaces, the empty name and names of other platforms' commands must
  // all be answered "not found", with the name quoted as given.
  for (const char* name : {"Show_window", "show_window ", " show_window", "", "native_capture_region",
                           "native_capture_window", "capture_quick_markup_macos", "SHOW_WINDOW"}) {
    auto answer = fake().page("main")->call(name);
    EXPECT_EQ(answer.error_text(), "Command " + std::string(name) + " not found") << name;
  }
  EXPECT_TRUE(fake().page("main")->call("show_window").ok());
}

// Each refusal names the key, then the command, then the reason. When several keys are bad, only
// the first one read is reported. In the first write_support_trace case both keys are wrong but
// only `event` is named; `detail` is named only once `event` is a valid string.
TEST_F(Dispatcher, ArgumentRefusalsNameTheFirstUnreadableKey) {
  build();
  auto page = fake().page("main");
  struct Case {
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"set_close_to_tray", Json::object(),
       "invalid args `value` for command `set_close_to_tray`: command set_close_to_tray missing required key value"},
      {"set_close_to_tray", {{"value", nullptr}},
       "invalid args `value` for command `set_close_to_tray`: invalid type: null, expected a boolean"},
      {"set_close_to_tray", {{"value", 1}},
       "invalid args `value` for command `set_close_to_tray`: invalid type: integer `1`, expected a boolean"},
      {"clipboard_image_capability", {{"requireAcknowledgedOwner", "yes"}},
       "invalid args `requireAcknowledgedOwner` for command `clipboard_image_capability`: invalid type: string "
       "\"yes\", expected a boolean"},
      {"write_support_trace", {{"event", 1.5}, {"detail", 2}},
       "invalid args `event` for command `write_support_trace`: invalid type: floating point `1.5`, expected a "
       "string"},
      {"write_support_trace", {{"event", "e"}, {"detail", false}},
       "invalid args `detail` for command `write_support_trace`: invalid type: boolean `false`, expected a string"},
      {"update_tray_shortcuts", {{"shortcuts", {{"capture", 1}}}},
       "invalid args `shortcuts` for command `update_tray_shortcuts`: invalid type: integer `1`, expected a string"},
      {"update_tray_shortcuts", {{"shortcuts", Json::array()}},
       "invalid args `shortcuts` for command `update_tray_shortcuts`: invalid type: sequence, expected a map"},
      {"update_tray_language", {{"language", Json::object()}},
       "invalid args `language` for command `update_tray_language`: invalid type: map, expected a string"},
  };
  // call returns the answer directly; the error text is compared verbatim.
  for (const auto& c : cases) EXPECT_EQ(page->call(c.command, c.args).error_text(), c.error) << c.command;
}

TEST_F(Dispatcher, AsynchronousArmsAnswerFromTheirTask) {
  build();
  // invoke returns before the command has been answered.
  auto call = fake().page("main")->invoke("write_support_trace", Json::object());
  // The dispatcher has returned; the refusal comes from the runtime.
  auto answer = call->wait();
  EXPECT_EQ(answer.error_text(),
            "invalid args `event` for command `write_support_trace`: command write_support_trace missing required key "
            "event");
}

TEST_F(Dispatcher, FixedAnswersAndFolders) {
  build();
  auto page = fake().page("main");
  // The session is always reported as not Wayland.
  EXPECT_EQ(page->call("is_wayland_session").value, false);
  const Json record = {{"supported", true}, {"ownership", "helperExit"}, {"reason", nullptr}};
  // The clipboard capability record is the same for every argument shape: absent, true, false,
  // null or an unknown key.
  for (Json args : {Json::object(), Json{{"requireAcknowledgedOwner", true}}, Json{{"requireAcknowledgedOwner", false}},
                    Json{{"requireAcknowledgedOwner", nullptr}}, Json{{"extra", 1}}}) {
    auto answer = page->call("clipboard_image_capability", args);
    EXPECT_EQ(answer.value.dump(), record.dump()) << args.dump();
  }
  // Both folders are derived from the HOME the fixture set, under its temporary root.
  EXPECT_EQ(page->call("get_desktop_dir").value, (root_ / "home" / "Desktop").string());
  // The joined path, though no such folder exists.
  EXPECT_EQ(page->call("get_pictures_dir").value, (root_ / "home" / "Pictures" / "Quorvane").string());
  ::unsetenv("HOME");
  EXPECT_EQ(page->call("get_desktop_dir").error_text(), "Could not find Desktop directory");
  EXPECT_EQ(page->call("get_pictures_dir").error_text(), "Could not find Pictures directory");
}

// The managed states must be registered in exactly this order, starting with the two recording
// states and ending with the close-to-tray flag.
TEST_F(Dispatcher, ManagedStatesAreRegisteredInTheirOrder) {
  build();
  const std::vector<std::type_index> expected = {
      typeid(recording::GifRecorderInner), typeid(recording::ScrollCaptureInner),          typeid(PinState),
      typeid(TranslationPopupState), typeid(capture::CaptureCoordinator), typeid(CloseToTrayState)};
  EXPECT_EQ(app_->states().order(), expected);
}

TEST_F(Dispatcher, CoordinatorCommandsReadUuidsInAnyFormAndRefuseOthers) {
  build();
  auto page = fake().page("main");
  // With no capture session, the status is null.
  EXPECT_TRUE(page->call("capture_status").value.is_null());
  struct Case {
    Json request_id;
    std::string error;
  } cases[] = {
      {"not-a-uuid",
       "invalid args `requestId` for command `transition_capture`: invalid value: string \"not-a-uuid\", expected a "
       "formatted UUID string"},
      {42,
       "invalid args `requestId` for command `transition_capture`: invalid type: integer `42`, expected a formatted "
       "UUID string"},
  };
  // A string that is not a UUID and a number are refused with different reasons; both name
  // `requestId`.
  for (const auto& c : cases)
    EXPECT_EQ(page->call("transition_capture", {{"requestId", c.request_id}, {"next", "capturing"}}).error_text(),
              c.error);
  // A well-formed id in another text form reaches the coordinator, which has no session.
  for (const char* id : {"{67E55044-10B1-426F-9247-BB680E5FE0C8}", "67e5504410b1426f9247bb680e5fe0c8",
                         "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"}) {
    // These ids pass argument parsing, so the failure comes from the coordinator. That is why the
    // error value is an object rather than a refusal text.
    auto answer = page->call("transition_capture", {{"requestId", id}, {"next", "capturing"}});
    ASSERT_FALSE(answer.ok()) << id;
    EXPECT_TRUE(answer.value.is_object()) << answer.value.dump();
  }
}

// Slow captures wait on the blocking pool: with more thumbnails held than
// the runtime has fixed workers, the coordinator and the window list still
// answer while every thumbnail is pending.
TEST_F(Dispatcher, WaitingCapturesLeaveTheFixedWorkersFree) {
  auto screen = std::make_shared<platform::FakeScreen>();
  screen->set_monitors({{1, "A", 0, 0, 64, 48, true}});
  build([&](shell::Builder& b) { b.manage<platform::ScreenService>(screen); });
  // One thumbnail more than the fixed workers means that, if thumbnails used those workers, every
  // fixed worker would be blocked.
  const auto workers = dynamic_cast<shell::ThreadPoolRuntime&>(app_->runtime()).worker_count();
  std::vector<platform::FakeWindow> windows;
  for (uint32_t id = 1; id <= workers + 1; ++id) {
    platform::ScreenWindow w;
    w.id = id;
    w.visible = true;
    w.class_name = "Viewer";
    w.frame = platform::ScreenRect{0, 0, 40, 30};
    windows.push_back({w, "Viewer", std::nullopt});
  }
  screen->set_windows(windows);
  std::promise<void> release;
  std::shared_future<void> held = release.get_future().share();
  // Every window capture blocks on the shared future until release is set, so each thumbnail stays
  // pending.
  screen->before(platform::ScreenOp::CaptureWindow, [held] { held.wait(); });

  auto page = fake().page("main");
  std::vector<std::shared_ptr<shell::fake::FakeCall>> thumbnails;
  for (const auto& w : windows)
    thumbnails.push_back(page->invoke("get_window_thumbnail", {{"windowId", w.window.id}, {"maxSize", 16}}));
  // all_held is true while no thumbnail has been answered yet.
  const auto all_held = [&] {
    return std::none_of(thumbnails.begin(), thumbnails.end(), [](const auto& t) { return t->answered(); });
  };

  // Each answer is awaited with this thread serving the main thread, which the
  // coordinator's clean-up calls into.
  const auto answer_of = [&](const std::shared_ptr<shell::fake::FakeCall>& call) {
    // pump_until runs main-thread work on this thread while waiting. Without it, the coordinator's
    // clean-up could never complete.
    fake().pump_until([&] { return call->answered(); });
    return call->answer();
  };
  const std::string id = Uuid::random().str();
  auto acquired = answer_of(page->invoke("acquire_capture", {{"requestId", id}, {"action", "screen"}}));
  EXPECT_TRUE(acquired.ok()) << acquired.value.dump();
  // Each check after a command shows that the command was answered while every thumbnail was still
  // blocked.
  EXPECT_TRUE(all_held());
  auto cancelled = answer_of(page->invoke("cancel_capture", {{"requestId", id}}));
  EXPECT_TRUE(cancelled.ok()) << cancelled.value.dump();
  EXPECT_TRUE(all_held());
  auto listed = answer_of(page->invoke("get_windows"));
  EXPECT_TRUE(listed.ok()) << listed.value.dump();
  EXPECT_TRUE(all_held());

  // Releasing the hook lets each thumbnail finish, and every one must succeed.
  release.set_value();
  for (auto& t : thumbnails) EXPECT_TRUE(t->wait().ok()) << t->answer().value.dump();
}

}  // namespace
}  // namespace qv::app
