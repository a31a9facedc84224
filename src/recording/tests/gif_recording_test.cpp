/*
 * Tests the GIF recorder end to end over GifFixture. Argument clamps and frame scaling are checked
 * as pure functions. The capture loop runs on a ManualClock so frame counts and ticks are exact.
 * Stops, cancels and refusals are checked by comparing their texts and session phases literally.
 * Replies are decoded from the data URL with giflib, and each frame's colour is matched to the
 * grab it came from. HeldEncoder blocks the encoder on a promise to reach the timed-out and
 * cancelled-while-encoding paths, and the last test drives apply_gif_terminal_outcome directly.
 */
#include "recording/gif/gif_recording.h"

#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <set>

#include "capture/worker/capture_command_run.h"
#include "image/base64.h"
#include "image/gif/tests/gif_decode.h"
#include "recording/gif/gif_loop.h"
#include "recording/tests/gif_fixture.h"

namespace qv::recording {
namespace {

using capture::CapturePhase;
using testing::GifFixture;

// Lowercase hex in 8-4-4-4-12 groups, the form a worker id takes inside error texts.
const std::regex kWorkerId("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");

// A failed check is logged by its EXPECT and an empty DecodedGif comes back, so the caller's own
// assertions fail instead of crashing; the substr start is capped at the reply's length so a short
// reply cannot throw.
image::gif::testing::DecodedGif gif_of_reply(const std::string& reply) {
  const std::string prefix = "data:image/gif;base64,";
  EXPECT_TRUE(reply.starts_with(prefix)) << reply.substr(0, 40);
  auto bytes = image::base64_decode(reply.substr(std::min(prefix.size(), reply.size())));
  EXPECT_TRUE(bytes.has_value());
  auto gif = bytes ? image::gif::testing::decode_with_giflib(*bytes) : std::nullopt;
  EXPECT_TRUE(gif.has_value());
  return gif.value_or(image::gif::testing::DecodedGif{});
}

// Returns capture group 1 of a full match, checked to look like a worker id, or an empty string
// when the text does not match.
std::string worker_id_in(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_match(text, m, std::regex(pattern))) return "";
  EXPECT_TRUE(std::regex_match(m[1].str(), kWorkerId));
  return m[1].str();
}

TEST(GifRecording, ArgumentClamps) {
  struct Case {
    std::optional<uint32_t> fps, seconds;
    std::optional<int32_t> monitor;
    GifRecordingSettings want;
  };
  // Absent values fall to monitor −1, 10 fps and 10 s; zero is raised to 1; fps is capped at 20
  // and seconds at 30; the monitor id passes through as given, even when negative.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, {-1, 10, 10}},
      {0u, 0u, 2, {2, 1, 1}},
      {25u, 31u, -2, {-2, 20, 30}},
      {20u, 30u, 0, {0, 20, 30}},
  };
  for (const auto& c : cases) {
    auto s = clamp_gif_settings({c.monitor, 0, 0, 1, 1, c.fps, c.seconds});
    EXPECT_EQ(s.monitor_id, c.want.monitor_id);
    EXPECT_EQ(s.fps, c.want.fps);
    EXPECT_EQ(s.max_seconds, c.want.max_seconds);
  }
  // The interval is 1000 / fps truncated: 1000 / 7 = 142.86 gives 142.
  EXPECT_EQ(gif_frame_interval_ms(20), 50u);
  EXPECT_EQ(gif_frame_interval_ms(7), 142u);
  EXPECT_EQ(gif_frame_interval_ms(1), 1000u);
}

TEST(GifRecording, FramesAreScaledToAtMost960) {
  // The longer side is capped at 960 and the other scaled with it, rounded down but never below 1.
  // So 961 × 540 gives 540 × 960 / 961 = 539.4, hence 539. Likewise 100 × 5000 gives 19.2, hence
  // 19, and 5000 × 1 keeps height 1.
  const std::pair<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>> cases[] = {
      {{1920, 1080}, {960, 540}}, {{961, 540}, {960, 539}}, {{100, 5000}, {19, 960}},
      {{960, 960}, {960, 960}},   {{5000, 1}, {960, 1}},    {{300, 200}, {300, 200}}};
  for (auto [in, out] : cases) EXPECT_EQ(gif_scaled_size(in.first, in.second), out) << in.first << "x" << in.second;
}

// 20 fps for 3 s on a clock that moves only by the loop's own sleeps.
TEST(GifRecording, LoopKeepsTheRateTicksEachSecondAndStopsAtTheLimit) {
  // The manual clock moves only when the loop sleeps, so 20 fps for 3 s gives exactly 60 frames
  // and 3000 ms elapsed.
  ManualClock clock;
  GifFixture f(&clock);
  // Wide and low, so the scaling runs but stays cheap.
  f.screen->set_monitors({{1, "A", 0, 0, 2000, 40, true}});
  ASSERT_TRUE(f.start({std::nullopt, 0, 0, 2000, 40, 20u, 3u}).ok());
  f.wait_worker_ended();
  EXPECT_EQ(f.status(), (Json{{"state", "recording"}, {"elapsed_ms", 3000}, {"frame_count", 60}}));
  {
    auto guard = f.recorder->mutex.lock();
    EXPECT_TRUE(f.recorder->stop_flag->load());
    ASSERT_EQ(f.recorder->frames.size(), 60u);
    EXPECT_EQ(f.recorder->frames[0].width, 960u);
    // 2000 × 40 scaled to width 960 gives height 40 × 960 / 2000 = 19.2, hence 19.
    EXPECT_EQ(f.recorder->frames[0].height, 19u);
  }
  {
    std::lock_guard lock(f.log_mutex);
    std::vector<Json> ticks;
    for (auto& [event, payload] : f.events)
      if (event == "recording-tick") ticks.push_back(payload);
    // One tick per whole second, sent after that second's first frame: frame 1 at 0 ms, frame 21
    // at 1000 and frame 41 at 2000. None comes at 3000, where the limit ends the loop.
    const std::vector<Json> want{{{"elapsed_ms", 0}, {"frame_count", 1}},
                                 {{"elapsed_ms", 1000}, {"frame_count", 21}},
                                 {{"elapsed_ms", 2000}, {"frame_count", 41}}};
    EXPECT_EQ(ticks, want);
    // The payload keeps elapsed_ms as its first key.
    EXPECT_EQ(ticks[0].begin().key(), "elapsed_ms");
  }
  // Cancelling discards the kept frames before the fixture is torn down.
  ASSERT_TRUE(f.cancel().ok());
}

// The stop finds the loop ended by itself at the limit and encodes what it kept.
TEST(GifRecording, StopAfterTheTimeLimitEncodesTheFramesInOrder) {
  ManualClock clock;
  GifFixture f(&clock);
  // 10 fps for 2 s on the manual clock gives 20 frames.
  ASSERT_TRUE(f.start({std::nullopt, 0, 0, GifFixture::kWidth, GifFixture::kHeight, 10u, 2u}).ok());
  f.wait_worker_ended();
  // The page's poll commits the ended loop first, and the encoder runs in real time.
  EXPECT_EQ(f.status()["frame_count"], 20);
  f.services.clock = &system_clock();
  auto reply = f.stop();
  ASSERT_TRUE(reply.ok()) << reply.error();
  auto gif = gif_of_reply(*reply);
  ASSERT_EQ(gif.frames.size(), 20u);
  EXPECT_EQ(gif.width, int(GifFixture::kWidth));
  EXPECT_EQ(gif.height, int(GifFixture::kHeight));
  EXPECT_EQ(gif.loop_count, 0);
  for (size_t i = 0; i < gif.frames.size(); ++i) {
    // GIF delays are in hundredths of a second: at 10 fps a frame lasts 100 ms, hence 10.
    ASSERT_EQ(gif.frames[i].delay, 10);
    auto c = GifFixture::colour_of(uint32_t(i));
    // Frame i must match grab i within 2 per channel, which shows the frames keep their capture
    // order.
    for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(int(gif.frames[i].rgb[size_t(ch)]), int(c[size_t(ch)]), 2) << i;
  }
  EXPECT_EQ(f.status(), (Json{{"state", "done"}}));
  EXPECT_FALSE(f.session().pending_worker.has_value());
}

TEST(GifRecording, CropIsTheRegionsIntersectionWithTheSource) {
  ManualClock clock;
  GifFixture f(&clock);
  struct Case {
    int32_t x, y;
    uint32_t w, h, want_w, want_h;
  };
  f.screen->set_monitors({{1, "A", 0, 0, 200, 48, true}});
  // On the 200 × 48 monitor, x −50 with width 200 covers columns 0 to 150. Next, y 30 with height
  // 100 is cut to 48 − 30 = 18 rows. The third region lies wholly inside.
  for (Case c : {Case{-50, 0, 200, 10, 150, 10}, Case{40, 30, 100, 100, 100, 18}, Case{0, 0, 10, 5, 10, 5}}) {
    ASSERT_TRUE(f.start({std::nullopt, c.x, c.y, c.w, c.h, 20u, 1u}).ok());
    f.wait_worker_ended();
    (void)f.status();
    auto guard = f.recorder->mutex.lock();
    ASSERT_FALSE(f.recorder->frames.empty());
    EXPECT_EQ(f.recorder->frames[0].width, c.want_w);
    EXPECT_EQ(f.recorder->frames[0].height, c.want_h);
    guard.unlock();
    // The cancel resets the recorder so the next case can start.
    ASSERT_TRUE(f.cancel().ok());
  }
  // Wholly outside: the first frame fails and the recorder shows it.
  ASSERT_TRUE(f.start({std::nullopt, 500, 0, 10, 10, 20u, 1u}).ok());
  f.wait_worker_ended();
  EXPECT_EQ(f.status(), (Json{{"state", "error"}, {"message", "Invalid crop region while capturing GIF frame"}}));
}

TEST(GifRecording, MissingMonitorEndsTheRecordingWithItsText) {
  GifFixture f;
  // The screen has only monitor 1, so id 7 is missing; the start is still accepted and the loop's
  // first step fails.
  ASSERT_TRUE(f.start({7, 0, 0, 10, 10, std::nullopt, std::nullopt}).ok());
  f.wait_worker_ended();
  EXPECT_EQ(f.status(), (Json{{"state", "error"}, {"message", "Monitor not found"}}));
  // The stop hands back the same text the status shows.
  EXPECT_EQ(f.stop().error(), "Monitor not found");
  // A start after an error is accepted.
  EXPECT_TRUE(f.start().ok());
}

TEST(GifRecording, StartStopHandsTheAnimationOutOnceAndTraces) {
  GifFixture f;
  EXPECT_EQ(f.status(), (Json{{"state", "idle"}}));
  ASSERT_TRUE(f.start().ok());
  EXPECT_EQ(f.status()["state"], "recording");
  EXPECT_TRUE(f.wait_until([&] { return f.frames() >= 3; }));
  auto reply = f.stop();
  ASSERT_TRUE(reply.ok()) << reply.error();
  auto gif = gif_of_reply(*reply);
  EXPECT_GE(gif.frames.size(), 3u);
  EXPECT_EQ(gif.frames[0].delay, 10);
  EXPECT_EQ(f.status(), (Json{{"state", "done"}}));
  EXPECT_FALSE(f.session().pending_worker.has_value());
  {
    std::lock_guard lock(f.log_mutex);
    // Each stop writes an entered line and then a finished line with the result and the data URL's
    // length.
    const std::vector<std::pair<std::string, std::string>> want{
        {"gif.native.stop_entered", "<none>"},
        {"gif.native.stop_finished", "result=ok data_url_chars=" + std::to_string(reply->size())}};
    EXPECT_EQ(f.trace, want);
  }
  // Once claimed, the recording is done, so a second stop is refused as not active.
  EXPECT_EQ(f.stop().error(), "GIF recording is not active");
  // A stop with another continuation changes nothing and writes no trace line.
  capture::LegacyCaptureContinuation other{f.cont.request_id, f.cont.session_id, capture::LegacyCaptureAction::Scroll};
  EXPECT_EQ(stop_gif_recording(f.services, *f.recorder, *f.coordinator, other).error(), kGifContinuationMismatch);
  EXPECT_EQ(cancel_gif_recording(f.services, *f.recorder, *f.coordinator, other).error(), kGifContinuationMismatch);
  {
    std::lock_guard lock(f.log_mutex);
    // Four lines: two from the successful stop and two from the refused one; the mismatched calls
    // added none.
    EXPECT_EQ(f.trace.size(), 4u);
  }
  EXPECT_TRUE(f.start().ok());
}

TEST(GifRecording, StartRefusals) {
  GifFixture f;
  capture::LegacyCaptureContinuation stale{Uuid::random(), f.cont.session_id, f.cont.action};
  auto start_with = [&](const capture::LegacyCaptureContinuation& c, uint32_t w) {
    return start_gif_recording(f.services, f.recorder, f.scroll, *f.coordinator, c, {std::nullopt, 0, 0, w, 10, {}, {}});
  };
  // The region is checked before the continuation: width 0 fails on dimensions even with a stale
  // request id.
  EXPECT_EQ(start_with(stale, 0).error(), "Invalid capture region dimensions");
  EXPECT_EQ(start_with(stale, 10).error(), capture::CaptureCoordinatorError::stale_request(stale.request_id).text());
  f.open_session(CapturePhase::Selecting);
  EXPECT_EQ(f.start().error(),
            capture::CaptureCoordinatorError::invalid_transition(CapturePhase::Selecting, CapturePhase::Capturing).text());
  f.open_session(CapturePhase::Capturing);
  // A scroll capture in its capturing state blocks a GIF start.
  f.scroll.status = ScrollCaptureStatus::capturing(0, 0, 0);
  EXPECT_EQ(f.start().error(), "Scroll capture is in progress");
  f.scroll.status = ScrollCaptureStatus::idle();
  {
    // An encoded GIF of this session that nobody claimed yet.
    auto guard = f.recorder->mutex.lock();
    // An encoded result for this request and session that nobody has claimed counts as a recording
    // in progress; the cancel below clears it.
    f.recorder->request_id = f.cont.request_id;
    f.recorder->session_id = f.cont.session_id;
    f.recorder->encode_result = std::vector<uint8_t>{1};
    f.recorder->result_claimed = false;
  }
  EXPECT_EQ(f.start().error(), "GIF recording is already in progress");
  ASSERT_TRUE(f.cancel().ok());
  ASSERT_TRUE(f.start().ok());
  // A second start while the first is recording is refused the same way.
  EXPECT_EQ(f.start().error(), "GIF recording is already in progress");
}

TEST(GifRecording, FullRegistryRefusesAndTheStatusSaysSo) {
  GifFixture f;
  std::vector<capture::CaptureWorkerId> held;
  // Every registry slot is taken by window-thumbnail workers, so the recorder's admission fails.
  for (uint32_t i = 0; i < capture::CaptureWorkerRegistry::kCapacity; ++i) {
    auto admitted = f.registry->admit_capture_worker(capture::CaptureFamily::window_thumbnail(i), {});
    ASSERT_TRUE(admitted.ok());
    held.push_back(admitted->worker_id);
  }
  const std::string text = capture::CaptureWorkerError::capacity_reached(256).text();
  EXPECT_EQ(f.start().error(), text);
  // A refused admission also leaves its text as the error status; once the slots are freed a start
  // succeeds.
  EXPECT_EQ(f.status(), (Json{{"state", "error"}, {"message", text}}));
  for (auto& id : held) f.registry->forget_unstarted_worker(id);
  EXPECT_TRUE(f.start().ok());
}

TEST(GifRecording, TwoStopsAtOnceHandTheAnimationOutOnce) {
  GifFixture f;
  ASSERT_TRUE(f.start().ok());
  EXPECT_TRUE(f.wait_until([&] { return f.frames() >= 2; }));
  // Two stops race; the loser gets one of the allowed texts, depending on where it met the winner.
  auto a = std::async(std::launch::async, [&] { return f.stop(); });
  auto b = std::async(std::launch::async, [&] { return f.stop(); });
  std::vector<Result<std::string>> replies{a.get(), b.get()};
  int animations = 0;
  const std::set<std::string> allowed{"GIF encoding result was already claimed", "GIF recording is already encoding",
                                      "GIF recording is not active", "GIF encoding worker is still active"};
  for (auto& r : replies) {
    if (r.ok()) {
      ++animations;
      continue;
    }
    EXPECT_TRUE(allowed.count(r.error())) << r.error();
  }
  EXPECT_EQ(animations, 1);
}

// An encoder held at a gate the test opens.
struct HeldEncoder {
  std::promise<void> release;
  // Declared after release, so the future is taken from a promise already built. entered is set
  // before the wait, which tells the test the encoder holds the frames.
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> entered{false};
  void install(GifFixture& f) {
    f.services.encode = [this](const std::vector<GifFrame>& frames, uint32_t fps) {
      entered = true;
      released.wait();
      return encode_gif_frames(frames, fps);
    };
  }
};

TEST(GifRecording, EncodingPastItsDeadlineIsPendingAndALaterStopClaimsIt) {
  ManualClock clock;
  GifFixture f(&clock);
  HeldEncoder held;
  held.install(f);
  // 10 fps for 1 s gives 10 frames; the encoder then blocks, so the stop's wait on the manual
  // clock times out.
  ASSERT_TRUE(f.start({std::nullopt, 0, 0, 8, 8, 10u, 1u}).ok());
  f.wait_worker_ended();
  auto first = f.stop();
  ASSERT_FALSE(first.ok());
  // The error names the still-running worker, and group 1 is its id.
  const std::string id = worker_id_in(first.error(), "GIF encoding timed out; worker termination is pending \\((.*)\\)");
  ASSERT_FALSE(id.empty()) << first.error();
  // The failed stop parked the worker, so the session is pending indeterminate while the status
  // still says encoding.
  EXPECT_EQ(f.session().phase, CapturePhase::PendingIndeterminate);
  EXPECT_EQ(f.status(), (Json{{"state", "encoding"}}));
  {
    std::lock_guard lock(f.log_mutex);
    EXPECT_EQ(f.trace.back(), std::make_pair(std::string("gif.native.stop_finished"), "result=error error=" + first.error()));
  }
  // Opening the gate lets the encoder finish; once the registry has filed the worker's status, a
  // second stop commits and claims the animation.
  held.release.set_value();
  EXPECT_TRUE(f.wait_until([&] { return f.registry->capture_worker_status(*Uuid::parse(id)).has_value(); }));
  auto second = f.stop();
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(gif_of_reply(*second).frames.size(), 10u);
}

TEST(GifRecording, CancelDuringEncodingDiscardsAndTheWaitingStopFindsItClaimed) {
  GifFixture f;
  HeldEncoder held;
  held.install(f);
  ASSERT_TRUE(f.start().ok());
  EXPECT_TRUE(f.wait_until([&] { return f.frames() >= 2; }));
  // The stop runs on its own thread and blocks in its wait on the encoder.
  auto stop = std::async(std::launch::async, [&] { return f.stop(); });
  EXPECT_TRUE(f.wait_until([&] { return held.entered.load(); }));
  // With the registration attached, the cancel waits on the worker instead of failing with startup
  // pending.
  EXPECT_TRUE(f.wait_until([&] { return gif_worker_snapshot(*f.recorder)->registry_handle.has_value(); }));
  // The gate opens 200 ms later, while the cancel is waiting for the worker to end.
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    held.release.set_value();
  });
  EXPECT_TRUE(f.cancel().ok());
  opener.join();
  // The cancel claimed and discarded the animation, so the waiting stop finds it claimed, the
  // session is released, and a new start works.
  EXPECT_EQ(stop.get().error(), "GIF encoding result was already claimed");
  EXPECT_EQ(f.status(), (Json{{"state", "idle"}}));
  EXPECT_FALSE(f.session().pending_worker.has_value());
  EXPECT_TRUE(f.start().ok());
}

TEST(GifRecording, CancelAndStopBeforeTheWorkerPassedItsGate) {
  GifFixture f;
  ASSERT_TRUE(f.start().ok());
  {
    // As if the start had not yet attached the worker's registration.
    auto guard = f.recorder->mutex.lock();
    // Without the registry handle neither a cancel nor a stop has anything to wait on.
    f.recorder->worker->registry_handle.reset();
  }
  const std::string id = gif_worker_snapshot(*f.recorder)->worker_id.str();
  // The cancel fails naming the worker and leaves it parked, yet has still raised both the cancel
  // and the stop flag.
  EXPECT_EQ(f.cancel().error(), "GIF worker startup is still pending (" + id + ")");
  EXPECT_EQ(f.session().phase, CapturePhase::PendingIndeterminate);
  {
    auto guard = f.recorder->mutex.lock();
    EXPECT_TRUE(f.recorder->cancel_flag->load());
    EXPECT_TRUE(f.recorder->stop_flag->load());
  }
}

TEST(GifRecording, CancelAfterTheTimeLimitDiscardsTheFramesAndCanRepeat) {
  ManualClock clock;
  GifFixture f(&clock);
  // 5 fps for 1 s; after the loop ends at its limit, the cancel drops every frame.
  ASSERT_TRUE(f.start({std::nullopt, 0, 0, 8, 8, 5u, 1u}).ok());
  f.wait_worker_ended();
  ASSERT_TRUE(f.cancel().ok());
  EXPECT_EQ(f.frames(), 0u);
  EXPECT_EQ(f.status(), (Json{{"state", "idle"}}));
  // A second cancel on an idle recorder succeeds, while a stop is refused.
  EXPECT_TRUE(f.cancel().ok());
  EXPECT_EQ(f.stop().error(), "GIF recording is not active");
  // Once the session is gone the coordinator refuses.
  (*f.coordinator->lock())->session.reset();
  EXPECT_EQ(f.cancel().error(), capture::CaptureCoordinatorError::stale_request(f.cont.request_id).text());
}

TEST(GifRecording, ApplyingOutcomes) {
  GifRecorderInner r;
  // Resets r to a recording with one frame and cleared flags.
  auto recording = [&] {
    r.frames = {GifFrame{{1, 2, 3, 4}, 1, 1}};
    r.status = RecordingStatus::recording(5, 1);
    r.clear_flags();
  };
  recording();
  // A time-limit end keeps the frames for the encoder. A cancelled end drops them and goes idle. A
  // loop error becomes the error status and drops them too.
  apply_gif_terminal_outcome(r, {GifWorkerOutcome::LoopEnded{GifLoopEnd::TimeLimit}});
  EXPECT_EQ(r.frames.size(), 1u);  // kept for the encoder
  apply_gif_terminal_outcome(r, {GifWorkerOutcome::LoopEnded{GifLoopEnd::Cancelled}});
  EXPECT_TRUE(r.frames.empty());
  EXPECT_EQ(r.status, RecordingStatus::idle());
  recording();
  apply_gif_terminal_outcome(r, {GifWorkerOutcome::LoopEnded{Err_text("No monitors found")}});
  EXPECT_EQ(r.status, RecordingStatus::error("No monitors found"));
  EXPECT_TRUE(r.frames.empty());

  // A rendering that arrives after a cancel is discarded: it counts as claimed, the recorder goes
  // idle and the cancel flag is cleared.
  r.cancel_flag->store(true);
  apply_gif_terminal_outcome(r, {GifWorkerOutcome::Rendered{{1}}});
  EXPECT_FALSE(r.encode_result.has_value());
  EXPECT_TRUE(r.result_claimed);
  EXPECT_EQ(r.status, RecordingStatus::idle());
  EXPECT_FALSE(r.cancel_flag->load());
  // Without a cancel the rendering is stored unclaimed with status done; a failure stores its text
  // both as the status and as the encode result.
  apply_gif_terminal_outcome(r, {GifWorkerOutcome::Rendered{{1}}});
  EXPECT_EQ(r.status, RecordingStatus::done());
  EXPECT_FALSE(r.result_claimed);
  apply_gif_terminal_outcome(r, {GifWorkerOutcome::Failed{"GIF encoding panic: x"}});
  EXPECT_EQ(r.status, RecordingStatus::error("GIF encoding panic: x"));
  EXPECT_EQ(r.encode_result->error(), "GIF encoding panic: x");
  // to_json writes state, elapsed_ms and frame_count in that order.
  EXPECT_EQ(to_json(RecordingStatus::recording(3000, 7)).dump(), R"({"state":"recording","elapsed_ms":3000,"frame_count":7})");
}

}  // namespace
}  // namespace qv::recording
