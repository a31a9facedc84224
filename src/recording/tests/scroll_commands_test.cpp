/*
 * Runs the five scroll commands through the shell's command fixture against the application's
 * managed states, the path the page's calls take. A session is placed in the coordinator by hand.
 * The test then starts a capture with a JSON continuation, polls for the first kept frame, stops
 * to get a PNG data URL, and checks that cleanup deletes files only inside the managed result
 * folder.
 */
#include "recording/recording_commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "capture/session/capture_session.h"
#include "capture/worker/registry_worker_ledger.h"
#include "recording/gif/gif_state.h"
#include "recording/scroll_state.h"
#include "recording/tests/scroll_fixture.h"
#include "screenshot/tests/command_fixture.h"

namespace qv::recording {
namespace {

using command::Mode;

std::map<std::string, screenshot::testing::Route> scroll_routes() {
  // Start, status and cleanup are routed as Sync commands; stop and cancel as Blocking ones.
  return {{"start_scroll_capture", {Mode::Sync, start_scroll_capture_arm}},
          {"get_scroll_capture_status", {Mode::Sync, get_scroll_capture_status_arm}},
          {"stop_scroll_capture", {Mode::Blocking, stop_scroll_capture_arm}},
          {"cancel_scroll_capture", {Mode::Blocking, cancel_scroll_capture_arm}},
          {"cleanup_scroll_capture_result", {Mode::Sync, cleanup_scroll_capture_result_arm}}};
}

// The commands over the application's managed states: arguments, the reply
// forms and the managed temporary folder.
TEST(ScrollCommands, ArgumentsRepliesAndTheManagedFolder) {
  auto folder = testing::fresh_folder("commands");
  auto coordinator =
      std::make_shared<capture::CaptureCoordinator>(std::make_shared<capture::RegistryWorkerLedger>());
  screenshot::testing::CommandFixture f(scroll_routes(), [&](shell::Builder& b) {
    b.manage(std::make_shared<ScrollCaptureInner>());
    b.manage(std::make_shared<GifRecorderInner>());
    b.manage(coordinator);
    b.manage(std::make_shared<ScrollResultFolder>(ScrollResultFolder{folder}));
  });
  // A single 64 by 48 monitor, the same size as the region the start asks for.
  f.screen->set_monitors({{1, "A", 0, 0, 64, 48, true}});
  capture::CaptureSession s;
  s.request_id = Uuid::random();
  s.session_id = Uuid::random();
  s.action = capture::CaptureAction::Scroll;
  s.phase = capture::CapturePhase::Capturing;
  (*coordinator->lock())->session = s;
  Json cont{{"requestId", s.request_id.str()}, {"sessionId", s.session_id.str()}, {"action", "scroll"}};

  EXPECT_EQ(f.call("get_scroll_capture_status").value, (Json{{"state", "idle"}}));
  // Without a continuation the start is refused.
  EXPECT_FALSE(f.call("start_scroll_capture", {{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}).ok());
  auto started = f.call("start_scroll_capture",
                        {{"continuation", cont}, {"monitorId", nullptr}, {"x", 0}, {"y", 0}, {"width", 64}, {"height", 48}});
  ASSERT_TRUE(started.ok()) << started.error_text();
  auto state = f.app->state<ScrollCaptureInner>();
  // Polls for up to about four seconds, 2000 times 2 ms, for the first kept frame, so the stop has
  // something to stitch.
  for (int i = 0; i < 2000; ++i) {
    {
      auto guard = state->mutex.lock();
      if (!state->frames.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  auto stopped = f.call("stop_scroll_capture", {{"continuation", cont}});
  // The stop answers with a string: the stitched PNG as a data URL.
  ASSERT_EQ(stopped.kind, shell::fake::FakeAnswer::Kind::String) << stopped.error_text();
  EXPECT_TRUE(stopped.value.get<std::string>().starts_with("data:image/png;base64,"));

  std::ofstream(folder / "quorvane-scroll-capture-1-1.png") << "x";
  // A path with the file_path prefix inside the managed folder is deleted; a name of the same form
  // outside that folder is refused.
  EXPECT_TRUE(f.call("cleanup_scroll_capture_result",
                     {{"path", "file_path:" + (folder / "quorvane-scroll-capture-1-1.png").string()}})
                  .ok());
  EXPECT_FALSE(std::filesystem::exists(folder / "quorvane-scroll-capture-1-1.png"));
  EXPECT_EQ(f.call("cleanup_scroll_capture_result", {{"path", "/etc/quorvane-scroll-capture-1.png"}}).error_text(),
            "Refusing to delete unmanaged scroll capture temp file");
  // Cancel still succeeds after a finished stop.
  EXPECT_TRUE(f.call("cancel_scroll_capture", {{"continuation", cont}}).ok());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qv::recording
