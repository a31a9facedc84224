/*
 * Tests the six async capture commands and the overlay captures against a fake screen with two
 * monitors, A at (0,0) 64x48 and primary, and B at (64,0) 32x24, plus a visible 40x30 window with
 * id 9. The tests check image sizes, argument errors, admission through the capture session,
 * refusal of a second capture, timeouts with a pending worker, and stale sessions. Sessions are
 * written straight into the shared coordinator, and the fake screen's hooks block or alter calls
 * at chosen points.
 */
#include "screenshot/capture_commands.h"
#include "screenshot/overlay_capture_run.h"

#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "capture/session/capture_session.h"
#include "capture/worker/registry_worker_ledger.h"
#include "screenshot/tests/command_fixture.h"
#include "screenshot/tests/png_helpers.h"

namespace qv::screenshot {
namespace {

using capture::CaptureAction;
using capture::CapturePhase;
using command::Mode;
using platform::ScreenOp;
using testing::CommandFixture;
using testing::Latch;

// Registers every command as Async, which is how the fixture dispatches them in these tests.
std::map<std::string, testing::Route> routes() {
  return {{"capture_fullscreen", {Mode::Async, capture_fullscreen_arm}},
          {"capture_region", {Mode::Async, capture_region_arm}},
          {"capture_window", {Mode::Async, capture_window_arm}},
          {"capture_monitor", {Mode::Async, capture_monitor_arm}},
          {"capture_region_from_monitor", {Mode::Async, capture_region_from_monitor_arm}},
          {"capture_all_monitors_combined", {Mode::Async, capture_all_monitors_combined_arm}}};
}

// continuation() builds the JSON object the commands read from the "continuation" argument.
struct Session {
  Uuid request_id = Uuid::random();
  Uuid session_id = Uuid::random();
  std::string action;
  Json continuation() const {
    return {{"requestId", request_id.str()}, {"sessionId", session_id.str()}, {"action", action}};
  }
};

struct CaptureCommands : ::testing::Test {
  std::shared_ptr<capture::CaptureCoordinator> coordinator =
      std::make_shared<capture::CaptureCoordinator>(std::make_shared<capture::RegistryWorkerLedger>());
  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<CommandFixture> f;

  void SetUp() override { make_fixture(); }
  // The clock is managed only when set, so the timeout test sets one and then rebuilds the
  // fixture.
  void make_fixture() {
    f = std::make_unique<CommandFixture>(routes(), [this](shell::Builder& b) {
      b.manage(coordinator);
      if (clock) b.manage<Clock>(clock);
    });
    // Sizes follow from the expected answers: A spans (0,0) 64x48 and B spans (64,0) 32x24, so the
    // combined image is 96x48.
    f->screen->set_monitors({{1, "A", 0, 0, 64, 48, true}, {2, "B", 64, 0, 32, 24, false}});
    platform::ScreenWindow w;
    w.id = 9;
    w.visible = true;
    w.class_name = "Viewer";
    w.frame = platform::ScreenRect{0, 0, 40, 30};
    f->screen->set_windows({{w, "Viewer", std::nullopt}});
  }

  // Puts the session into the coordinator directly, with no command involved, so each test chooses
  // its phase and action.
  Session start(CaptureAction action, std::string name, CapturePhase phase = CapturePhase::Capturing) {
    Session s{Uuid::random(), Uuid::random(), std::move(name)};
    capture::CaptureSession session;
    session.request_id = s.request_id;
    session.session_id = s.session_id;
    session.action = action;
    session.phase = phase;
    (*coordinator->lock())->session = session;
    return s;
  }
  std::optional<capture::CaptureSession> session() { return (*coordinator->lock())->session; }

  Json with(Json args, const Session& s) {
    args["continuation"] = s.continuation();
    return args;
  }
};

// Returns the first UUID-shaped text, or an empty string when the answer holds none.
std::string worker_id_in(const std::string& text) {
  std::smatch m;
  std::regex re("([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})");
  return std::regex_search(text, m, re) ? m[1].str() : "";
}

TEST_F(CaptureCommands, AnswerEachCaptureAsBase64PngAndSettleTheWorker) {
  Session s = start(CaptureAction::Screen, "screen");
  struct Case {
    std::string command;
    Json args;
    uint32_t width, height;
  };
  // Expected sizes follow the clamping: (-50,0,60x10) on the 64x48 primary gives 10x10, and
  // (30,20,9x9) on the 32x24 monitor B gives 2x4.
  const Case cases[] = {
      {"capture_fullscreen", Json::object(), 64, 48},
      {"capture_region", {{"x", -50}, {"y", 0}, {"width", 60}, {"height", 10}}, 10, 10},
      {"capture_window", {{"windowId", 9}}, 40, 30},
      {"capture_monitor", {{"monitorId", 2}}, 32, 24},
      {"capture_region_from_monitor", {{"monitorId", 2}, {"x", 30}, {"y", 20}, {"width", 9}, {"height", 9}}, 2, 4},
      {"capture_all_monitors_combined", Json::object(), 96, 48},
  };
  for (const auto& c : cases) {
    auto answer = f->call(c.command, with(c.args, s));
    ASSERT_TRUE(answer.ok()) << c.command << ": " << answer.error_text();
    image::RgbaImage img = testing::decode_base64_png(answer.value.get<std::string>());
    EXPECT_EQ(img.width, c.width) << c.command;
    EXPECT_EQ(img.height, c.height) << c.command;
    // Settled: the session holds no worker, so the next capture is admitted.
    EXPECT_FALSE(session()->pending_worker) << c.command;
  }
  // An unknown monitor id also settles its worker, leaving no pending worker.
  EXPECT_EQ(f->call("capture_monitor", with({{"monitorId", 7}}, s)).error_text(), "Monitor not found");
  EXPECT_FALSE(session()->pending_worker);
}

TEST_F(CaptureCommands, RefuseMalformedContinuationsBeforeAnyWorker) {
  Session s = start(CaptureAction::Screen, "screen");
  const std::string prefix = "invalid args `continuation` for command `capture_fullscreen`: ";
  // The cases are an action the command refuses, an array instead of an object, and a numeric
  // requestId.
  const Json bad[] = {
      {{"requestId", s.request_id.str()}, {"sessionId", s.session_id.str()}, {"action", "markup"}},
      Json::array({s.request_id.str(), s.session_id.str()}),
      {{"requestId", 5}, {"sessionId", s.session_id.str()}, {"action", "screen"}},
  };
  for (const Json& c : bad) {
    auto answer = f->call("capture_fullscreen", {{"continuation", c}});
    EXPECT_EQ(answer.error_text().rfind(prefix, 0), 0u) << answer.error_text();
  }
  // No enumeration shows that every refusal came before a worker was started.
  EXPECT_EQ(f->screen->calls(ScreenOp::Monitors), 0);
  // A missing width is reported under its own key before anything runs.
  EXPECT_EQ(f->call("capture_region", with({{"x", 0}, {"y", 0}, {"height", 5}}, s)).error_text(),
            "invalid args `width` for command `capture_region`: command capture_region missing required key width");
}

// Both cases must fail at the start gate and leave the session's phase and worker, and the Region
// family, untouched.
TEST_F(CaptureCommands, RollBackAWorkerTheSessionDoesNotAccept) {
  // Another request id than the session's, and a session still counting down.
  const std::function<Session()> cases[] = {
      [&] {
        Session live = start(CaptureAction::Region, "region");
        return Session{Uuid::random(), live.session_id, "region"};
      },
      [&] { return start(CaptureAction::Region, "region", CapturePhase::Delayed); },
  };
  for (const auto& make : cases) {
    Session s = make();
    auto before = session();
    auto answer = f->call("capture_fullscreen", with(Json::object(), s));
    std::string id = worker_id_in(answer.error_text());
    EXPECT_EQ(answer.error_text(), "capture worker " + id + " could not pass its start gate");
    EXPECT_EQ(session()->phase, before->phase);
    EXPECT_FALSE(session()->pending_worker);
    EXPECT_FALSE(capture::capture_worker_registry()->worker_for_family(
        capture::CaptureFamily::of_kind(capture::CaptureWorkerKind::Region)));
  }
  EXPECT_EQ(f->screen->calls(ScreenOp::Monitors), 0);
}

// The first call blocks inside its enumeration, which keeps the Window family busy. The loop waits
// until the registry shows that worker.
TEST_F(CaptureCommands, RefuseASecondCaptureOfTheSameCaptureWithTheirOwnLabel) {
  Session s = start(CaptureAction::Window, "window");
  Latch latch;
  f->screen->before(ScreenOp::Monitors, latch.hook());
  auto first = f->invoke("capture_all_monitors_combined", with(Json::object(), s));
  auto family = capture::CaptureFamily::of_kind(capture::CaptureWorkerKind::Window);
  std::optional<capture::CaptureWorkerId> busy;
  while (!(busy = capture::capture_worker_registry()->worker_for_family(family))) std::this_thread::yield();

  // Each command is refused with its own label and the busy worker's id.
  const std::pair<std::string, Json> seconds[] = {
      {"capture-fullscreen", {{"cmd", "capture_fullscreen"}}},
      {"capture-region", {{"cmd", "capture_region"}, {"x", 0}, {"y", 0}, {"width", 5}, {"height", 5}}},
      {"Capturing window", {{"cmd", "capture_window"}, {"windowId", 9}}},
      {"capture-monitor", {{"cmd", "capture_monitor"}, {"monitorId", 1}}},
      {"capture-monitor-region",
       {{"cmd", "capture_region_from_monitor"}, {"monitorId", 1}, {"x", 0}, {"y", 0}, {"width", 5}, {"height", 5}}},
      {"capture-all-monitors", {{"cmd", "capture_all_monitors_combined"}}},
  };
  for (const auto& [label, spec] : seconds) {
    Json args = spec;
    std::string cmd = args["cmd"];
    args.erase("cmd");
    EXPECT_EQ(f->call(cmd, with(args, s)).error_text(),
              label + " is already in progress (" + busy->str() + ")");
  }
  // Releasing the latch lets the first capture finish normally.
  latch.release();
  EXPECT_TRUE(first->wait().ok());
}

TEST_F(CaptureCommands, TimeOutMarksTheSessionPendingAndKeepsTheFamilyBusy) {
  // WaitForAdvance means sleepers block until the test advances the clock.
  clock = std::make_shared<ManualClock>(ManualClock::SleepMode::WaitForAdvance);
  make_fixture();
  // The fullscreen capture waits 15 seconds and the combined capture 30. The extra millisecond
  // pushes past the limit. A second sleeper then appears and is advanced 3 seconds before the call
  // answers.
  for (auto [action, name, command, label, wait] :
       {std::tuple{CaptureAction::Translate, "translate", "capture_fullscreen", "capture-fullscreen", 15},
        std::tuple{CaptureAction::Beautify, "beautify", "capture_all_monitors_combined", "capture-all-monitors", 30}}) {
    Session s = start(action, name);
    Latch latch;
    f->screen->before(ScreenOp::Monitors, latch.hook());
    auto call = f->invoke(command, with(Json::object(), s));
    clock->wait_for_sleepers(1);
    clock->advance(std::chrono::seconds(wait) + std::chrono::milliseconds(1));
    clock->wait_for_sleepers(1);
    clock->advance(std::chrono::seconds(3));
    std::string text = call->wait().error_text();
    std::string id = worker_id_in(text);
    EXPECT_EQ(text, std::string(label) + " timed out after " + std::to_string(wait) +
                        " seconds; worker termination is pending (" + id + ")");
    ASSERT_TRUE(session());
    // After the timeout, the session records the worker and stays PendingIndeterminate, and a
    // retry is refused as in progress.
    EXPECT_EQ(session()->phase, CapturePhase::PendingIndeterminate);
    EXPECT_EQ(session()->pending_worker->worker_id.str(), id);
    EXPECT_EQ(f->call(command, with(Json::object(), s)).error_text(),
              std::string(label) + " is already in progress (" + id + ")");

    // Once the worker ends, the pending-worker watch cleans the capture up
    // (its release has steps on the main thread, which this thread serves).
    f->screen->before(ScreenOp::Monitors, nullptr);
    // Releasing the worker lets the pending-worker watch end the session, which the main-thread
    // pump must run.
    latch.release();
    EXPECT_TRUE(f->fake().pump_until([&] { return !session(); })) << name;
  }
}

// The capture hook clears the session mid-capture, so the answer names the stale request instead
// of returning an image.
TEST_F(CaptureCommands, DropTheImageOfASessionThatEndedMeanwhile) {
  Session s = start(CaptureAction::Ocr, "ocr");
  auto c = coordinator;
  f->screen->before(ScreenOp::Capture, [c] { (*c->lock())->session.reset(); });
  auto answer = f->call("capture_monitor", with({{"monitorId", 1}}, s));
  EXPECT_EQ(answer.error_text(), "StaleRequest { request_id: " + s.request_id.str() + " }");

  // Nobody settles that worker now; retire it as the session's clean-up would.
  auto registry = capture::capture_worker_registry();
  auto id = registry->worker_for_family(capture::CaptureFamily::of_kind(capture::CaptureWorkerKind::Ocr));
  ASSERT_TRUE(id);
  while (!registry->capture_worker_status(*id)) std::this_thread::yield();
  // The Ocr worker is released by hand once its status shows it finished, because no session
  // remains to settle it.
  EXPECT_TRUE(registry->release_finished_worker(*id).ok());
}

}  // namespace
}  // namespace qv::screenshot

namespace qv::screenshot {
namespace {

// Toolkit monitor (64, 0) has factor 2.0, so monitor B's logical_x is 64 / 2 = 32. The Region
// action takes the legacy path and Markup takes the markup path, and both must leave no pending
// worker.
TEST_F(CaptureCommands, FreezeTheMonitorsForOverlaysOfLegacyAndMarkupCaptures) {
  f->screen->set_toolkit_monitors({{"", 64, 0, 32, 24, 2.0}});
  Session region = start(CaptureAction::Region, "region", CapturePhase::Selecting);
  capture::CaptureContinuation c{region.request_id, region.session_id, CaptureAction::Region};
  auto all = run_overlay_monitor_capture(f->app, *coordinator, c);
  ASSERT_TRUE(all.ok()) << all.error();
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[1].label, "region-overlay-1");
  EXPECT_DOUBLE_EQ((*all)[1].logical_x, 32);
  EXPECT_FALSE(session()->pending_worker);

  Session markup = start(CaptureAction::Markup, "markup", CapturePhase::Capturing);
  capture::CaptureContinuation m{markup.request_id, markup.session_id, CaptureAction::Markup};
  auto one = run_overlay_single_monitor_capture(f->app, *coordinator, m, 2);
  ASSERT_TRUE(one.ok()) << one.error();
  EXPECT_EQ(one->label, "region-overlay");
  EXPECT_EQ(one->monitor.width, 32u);
  EXPECT_FALSE(session()->pending_worker);
  // An unknown id fails inside the worker with the capture body's own text.
  EXPECT_EQ(run_overlay_single_monitor_capture(f->app, *coordinator, m, 77).error(), "Monitor not found");
}

}  // namespace
}  // namespace qv::screenshot
