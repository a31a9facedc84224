/*
 * Drives scrolling capture through the fixture's fake screen and real worker registry: starting,
 * polling status, stopping into a stitched PNG reply, cancelling, and the refusals in between.
 * Most tests start a loop, wait until it has kept frames, then stop and compare the stitched image
 * with the noise document's rows. Later tests call lower-level pieces directly: committing a
 * worker's terminal outcome under the registry's ownership check, applying each outcome kind to a
 * bare ScrollCaptureInner, and matching continuations against the stored request and session ids.
 * The fixture's destructor waits for cleanup, so each test's loop thread ends before its fixture
 * goes away.
 */
#include "recording/scroll_capture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <set>
#include <regex>

#include "capture/worker/capture_command_run.h"
#include "image/base64.h"
#include "image/png.h"
#include "recording/scroll_loop.h"
#include "recording/tests/scroll_fixture.h"

namespace qv::recording {
namespace {

using capture::CapturePhase;
using testing::ScrollFixture;

// Turns a stop reply, a PNG data URL, back into pixels. Each failed step is recorded as a test
// failure, and an undecodable reply yields an empty image, so the caller's size checks fail
// instead of reading a missing value.
image::RgbaImage image_of_reply(const std::string& reply) {
  const std::string prefix = "data:image/png;base64,";
  EXPECT_TRUE(reply.starts_with(prefix)) << reply.substr(0, 40);
  auto bytes = image::base64_decode(reply.substr(prefix.size()));
  EXPECT_TRUE(bytes.has_value());
  auto img = image::decode_png(*bytes);
  EXPECT_TRUE(img.ok());
  return img.ok() ? *img : image::RgbaImage();
}

// Matches a lowercase, hyphenated UUID text, the form in which the timed-out stitch names its
// pending worker.
const std::regex kWorkerId("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");

TEST(ScrollCapture, StartScrollStopGivesTheDocumentAndSettlesTheSession) {
  ScrollFixture f;
  EXPECT_EQ(f.status(), (Json{{"state", "idle"}}));
  ASSERT_TRUE(f.start().ok());
  // The loop keeps its first view without any scrolling, so one kept frame shows that the loop is
  // running.
  EXPECT_TRUE(f.wait_until([&] { return f.kept() == 1; }));
  for (uint32_t top : {30u, 60u, 100u, 140u}) f.scroll_to(top);
  Json st = f.status();
  EXPECT_EQ(st["state"], "capturing");
  // The first view plus four scrolled views gives five unique frames; frame_count also counts
  // grabs that showed nothing new, so it can be higher.
  EXPECT_EQ(st["unique_frames"], 5);
  EXPECT_GE(st["frame_count"].get<uint32_t>(), 5u);

  auto reply = f.stop();
  ASSERT_TRUE(reply.ok()) << reply.error();
  auto img = image_of_reply(*reply);
  ASSERT_EQ(img.width, ScrollFixture::kWidth);
  // The stitch spans from the top of the first view to the bottom of the last: a scroll of 140
  // rows plus an 80-row view gives 220 rows.
  ASSERT_EQ(img.height, 140u + ScrollFixture::kHeight);
  EXPECT_TRUE(img.pixels == f.doc.rows(0, img.height));

  EXPECT_EQ(f.status(), (Json{{"state", "done"}}));
  // A successful stop leaves no worker pending on the session.
  EXPECT_FALSE(f.session().pending_worker.has_value());
  EXPECT_EQ(f.stop().error(), "Scroll capture is not active");
  // A new start is allowed once the result is out.
  ASSERT_TRUE(f.start().ok());
}

TEST(ScrollCapture, StartRefusals) {
  ScrollFixture f;
  // The fixture's default region passes kWidth as the fourth value; a zero there is refused as an
  // invalid size.
  EXPECT_EQ(f.start({-1, 0, 0, 0, 10}).error(), "Invalid capture region dimensions");
  // Same session and action but a fresh request id, so the coordinator reports the request as
  // stale even though this region is valid.
  capture::LegacyCaptureContinuation stale{Uuid::random(), f.cont.session_id, f.cont.action};
  EXPECT_EQ(start_scroll_capture(f.services, f.state, f.gif, *f.coordinator, stale, {-1, 0, 0, 10, 10}).error(),
            capture::CaptureCoordinatorError::stale_request(stale.request_id).text());
  // A session that is still selecting may not move to capturing.
  f.open_session(CapturePhase::Selecting);
  EXPECT_EQ(f.start().error(),
            capture::CaptureCoordinatorError::invalid_transition(CapturePhase::Selecting, CapturePhase::Capturing).text());
  f.open_session(CapturePhase::Capturing);
  {
    // Marks a GIF recording as encoding under its lock; while it is in that state a scroll capture
    // may not start.
    auto guard = f.gif.mutex.lock();
    f.gif.status.state = RecordingStatus::State::Encoding;
  }
  EXPECT_EQ(f.start().error(), "GIF recording is in progress");
  f.gif.status.state = RecordingStatus::State::Idle;
  // With GIF idle and the session capturing, the start goes through; a second start while the loop
  // runs is refused, and the state reports busy.
  ASSERT_TRUE(f.start().ok());
  EXPECT_EQ(f.start().error(), "Scroll capture is already in progress");
  {
    auto guard = f.state->mutex.lock();
    EXPECT_TRUE(f.state->busy());
  }
}

TEST(ScrollCapture, RegistryRefusalLeavesAnErrorStatusAndAllowsANewStart) {
  ScrollFixture f;
  // With registry admission closed, admitting the loop's worker fails during start.
  ASSERT_TRUE(f.registry->close_capture_registry());
  EXPECT_EQ(f.start().error(), "capture admission is closed");
  // The refusal text reaches the status as an error, and the state is not left busy, so a later
  // start is not blocked.
  EXPECT_EQ(f.status(), (Json{{"state", "error"}, {"message", "capture admission is closed"}}));
  auto guard = f.state->mutex.lock();
  EXPECT_FALSE(f.state->busy());
}

TEST(ScrollCapture, StopWithoutFramesOrWithAnotherContinuation) {
  ScrollFixture f;
  // Every grab fails, so the loop never keeps a frame; waiting for two grab attempts shows that it
  // keeps retrying after a failure.
  f.screen->fail(platform::ScreenOp::Capture, "grab failed");
  ASSERT_TRUE(f.start().ok());
  EXPECT_TRUE(f.wait_until([&] { return f.screen->calls(platform::ScreenOp::Capture) >= 2; }));
  // Same ids but the GIF action: the stop is refused as a continuation mismatch, and the capture
  // stays active, since the next stop still finds it.
  capture::LegacyCaptureContinuation gif_cont{f.cont.request_id, f.cont.session_id, capture::LegacyCaptureAction::Gif};
  EXPECT_EQ(stop_scroll_capture(f.services, *f.state, *f.coordinator, gif_cont).error(), kScrollContinuationMismatch);
  // Stopping with no kept frames fails but returns the status to idle rather than error, with no
  // worker left pending.
  EXPECT_EQ(f.stop().error(), "No frames were captured");
  EXPECT_EQ(f.status(), (Json{{"state", "idle"}}));
  EXPECT_FALSE(f.session().pending_worker.has_value());
}

TEST(ScrollCapture, CancelResetsEverythingAndALaterStopFindsNothing) {
  ScrollFixture f;
  ASSERT_TRUE(f.start().ok());
  EXPECT_TRUE(f.wait_until([&] { return f.kept() == 1; }));
  // A file named like a scroll result in the managed folder, recorded as the state's temporary
  // path, which cancel must delete.
  auto leftover = f.folder / "quorvane-scroll-capture-1-2.png";
  std::ofstream(leftover) << "x";
  {
    auto guard = f.state->mutex.lock();
    f.state->temp_path = leftover.string();
  }
  // Cancel removes the temporary file, drops the kept frames and settles the session's worker, so
  // a later stop finds nothing to finish.
  ASSERT_TRUE(f.cancel().ok());
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_EQ(f.status(), (Json{{"state", "idle"}}));
  EXPECT_EQ(f.kept(), 0u);
  EXPECT_FALSE(f.session().pending_worker.has_value());
  EXPECT_EQ(f.stop().error(), "Scroll capture is not active");
  // Cancelling again, with nothing running, is a plain reset.
  EXPECT_TRUE(f.cancel().ok());
}

TEST(ScrollCapture, StitchPastItsDeadlineIsPendingAndALaterStopClaimsIt) {
  ManualClock clock;
  ScrollFixture f(&clock);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The stitcher blocks on the shared future until the test releases it, so the first stop cannot
  // get a result.
  f.services.stitch = [released](const std::vector<ScrollFrame>& frames) {
    released.wait();
    return stitch_frames(frames);
  };
  ASSERT_TRUE(f.start().ok());
  EXPECT_TRUE(f.wait_until([&] { return f.kept() == 1; }));
  // Ends the loop through its flag, without a stop call, then waits until the registry has filed
  // the loop worker's end.
  f.state->stop_flag->store(true);
  f.wait_worker_ended();
  auto first = f.stop();
  ASSERT_FALSE(first.ok());
  std::smatch m;
  // The error names the stitch worker left running; the session moves to PendingIndeterminate and
  // the status stays stitching.
  ASSERT_TRUE(std::regex_match(first.error(), m,
                               std::regex("Scroll stitching timed out; worker termination is pending \\((.*)\\)")))
      << first.error();
  EXPECT_TRUE(std::regex_match(m[1].str(), kWorkerId));
  EXPECT_EQ(f.session().phase, CapturePhase::PendingIndeterminate);
  EXPECT_EQ(f.status()["state"], "stitching");

  // Releasing the stitcher lets its worker finish; once the registry has its status, a second stop
  // claims the image. Only the first view was kept, so the image is the document's top 80 rows.
  release.set_value();
  EXPECT_TRUE(f.wait_until([&] { return f.registry->capture_worker_status(*Uuid::parse(m[1].str())).has_value(); }));
  auto second = f.stop();
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(image_of_reply(*second).pixels, f.doc.rows(0, ScrollFixture::kHeight));
}

TEST(ScrollCapture, TwoStopsAtOnceHandTheImageOutOnce) {
  ScrollFixture f;
  ASSERT_TRUE(f.start().ok());
  EXPECT_TRUE(f.wait_until([&] { return f.kept() == 1; }));
  f.scroll_to(40);
  // Both stops race on the same state; the loser sees one of the refusals below, depending on how
  // the calls interleave, and exactly one reply carries the image.
  auto a = std::async(std::launch::async, [&] { return f.stop(); });
  auto b = std::async(std::launch::async, [&] { return f.stop(); });
  std::vector<Result<std::string>> replies{a.get(), b.get()};
  int images = 0;
  for (auto& r : replies) {
    if (r.ok()) {
      ++images;
      continue;
    }
    const std::set<std::string> allowed{"Scroll capture is already stitching", "Scroll stitch result was already claimed",
                                        "Scroll capture is not active", "Scroll stitch worker is still active"};
    EXPECT_TRUE(allowed.count(r.error())) << r.error();
  }
  EXPECT_EQ(images, 1);
}

TEST(ScrollCapture, AutoStopAtTheKeptFrameLimit) {
  ScrollFixture f;
  // Every grab shows new rows: the document scrolls by itself.
  auto base = f.screen;
  std::atomic<uint32_t> grabs{0};
  testing::NoiseDocument tall(ScrollFixture::kWidth, 200 * 4 + ScrollFixture::kHeight, 3);
  // Grab n shows the tall document from row 4n, capped at row 800, so each of the first 200 grabs
  // brings four new rows. The document has exactly 800 + 80 rows, so the capped view stays in
  // bounds. The copy assumes a full-width region at x 0.
  base->set_capture([&](const platform::ScreenRect& r) -> Result<image::RgbaImage> {
    uint32_t top = std::min<uint32_t>(grabs++ * 4, 200 * 4);
    image::RgbaImage img(r.width, r.height);
    std::memcpy(img.pixels.data(), tall.rgba.data() + size_t(top) * ScrollFixture::kWidth * 4, img.pixels.size());
    return img;
  });
  ManualClock clock;
  f.services.clock = &clock;
  ASSERT_TRUE(f.start().ok());
  // The loop stops by itself once it has kept kScrollKeptFrameLimit frames and emits the auto-stop
  // event, whose payload carries the continuation.
  EXPECT_TRUE(f.wait_until([&] {
    std::lock_guard lock(f.events_mutex);
    return std::any_of(f.events.begin(), f.events.end(), [](auto& e) { return e.first == "scroll-capture-auto-stopped"; });
  }));
  EXPECT_EQ(f.kept(), kScrollKeptFrameLimit);
  {
    std::lock_guard lock(f.events_mutex);
    auto it = std::find_if(f.events.begin(), f.events.end(), [](auto& e) { return e.first == "scroll-capture-auto-stopped"; });
    EXPECT_EQ(it->second, (Json{{"continuation", capture::to_json(f.cont)}}));
    auto tick = std::find_if(f.events.begin(), f.events.end(), [](auto& e) { return e.first == "scroll-capture-tick"; });
    ASSERT_NE(tick, f.events.end());
    // Each tick event carries exactly three fields: elapsed time, grab count and unique frames.
    EXPECT_EQ(tick->second.size(), 3u);
    EXPECT_TRUE(tick->second.contains("elapsed_ms") && tick->second.contains("frame_count") &&
                tick->second.contains("unique_frames"));
  }
  f.wait_worker_ended();
  // The page's poll commits the ended loop (and settles its worker) before
  // the stop; the stitcher then runs in real time.
  EXPECT_EQ(f.status()["state"], "capturing");
  f.services.clock = &system_clock();
  auto reply = f.stop();
  ASSERT_TRUE(reply.ok()) << reply.error();
}

TEST(ScrollCapture, CommitChecksOwnershipAndAppliesOnce) {
  ScrollFixture f;
  // With no worker recorded, commit has nothing to apply and succeeds.
  EXPECT_TRUE(commit_scroll_worker_outcome(*f.state, *f.registry).ok());
  // A finished worker bound to another session.
  auto admitted = f.registry->admit_capture_worker(
      capture::CaptureFamily::of_kind(capture::CaptureWorkerKind::Scroll),
      capture::session_worker_owner(Uuid::random(), Uuid::random(), capture::CaptureWorkerKind::Scroll));
  ASSERT_TRUE(admitted.ok());
  // A worker that ends at once with false, admitted under an owner built from random request and
  // session ids.
  auto thread = capture::spawn_capture_worker_thread<ScrollLoopEnd>(
      [](const capture::CaptureWorkerStopFlag&) -> Result<ScrollLoopEnd> { return false; });
  ASSERT_TRUE(thread.ok());
  ASSERT_TRUE(f.registry->open_capture_worker_gate(admitted->worker_id, *thread, admitted->record_cell).ok());
  // Waits until the registry holds the finished worker's status, so that commit sees a terminal
  // outcome.
  EXPECT_TRUE(f.wait_until([&] { return f.registry->capture_worker_status(admitted->worker_id).has_value(); }));
  {
    auto guard = f.state->mutex.lock();
    ScrollWorkerRecord record;
    // The record claims the fixture's session while the registry's owner names another session, so
    // commit must refuse it.
    record.worker_id = admitted->worker_id;
    record.session_id = f.cont.session_id;
    record.loop = *thread;
    f.state->worker = record;
    f.state->frames.push_back(testing::solid_frame(2, 2, 1, 1, 1));
  }
  EXPECT_EQ(commit_scroll_worker_outcome(*f.state, *f.registry).error(),
            "Scroll worker terminal ownership did not match the active session");
  {
    auto guard = f.state->mutex.lock();
    EXPECT_TRUE(f.state->worker.has_value());  // nothing applied
    EXPECT_EQ(f.state->frames.size(), 1u);
  }
  (void)f.registry->release_finished_worker(admitted->worker_id);
  auto guard = f.state->mutex.lock();
  f.state->worker.reset();
}

TEST(ScrollCapture, ApplyingOutcomes) {
  ScrollCaptureInner st;
  // Resets the state to one kept frame, a capturing status and cleared flags before each loop-end
  // case.
  auto with_frames = [&] {
    st.frames = {testing::solid_frame(2, 2, 1, 1, 1)};
    st.status = ScrollCaptureStatus::capturing(1, 1, 1);
    st.clear_flags();
  };
  with_frames();
  apply_scroll_terminal_outcome(st, {ScrollWorkerOutcome::LoopEnded{false}});
  EXPECT_EQ(st.frames.size(), 1u);  // an auto-stop keeps its frames for the stitch
  // A loop that ended with an error shows that error and drops the frames.
  apply_scroll_terminal_outcome(st, {ScrollWorkerOutcome::LoopEnded{Err_text("No monitors found")}});
  EXPECT_EQ(st.status, ScrollCaptureStatus::error("No monitors found"));
  EXPECT_TRUE(st.frames.empty());
  with_frames();
  // After a cancel, the loop end settles the status to idle and clears the cancel flag.
  st.cancel_flag->store(true);
  apply_scroll_terminal_outcome(st, {ScrollWorkerOutcome::LoopEnded{false}});
  EXPECT_EQ(st.status, ScrollCaptureStatus::idle());
  EXPECT_FALSE(st.cancel_flag->load());

  // A render that arrives after a cancel is discarded: nothing is stored, the result counts as
  // claimed and the status is idle.
  st.cancel_flag->store(true);
  apply_scroll_terminal_outcome(st, {ScrollWorkerOutcome::Rendered{{1, 2, 3}}});
  EXPECT_FALSE(st.stitch_outcome.has_value());
  EXPECT_TRUE(st.result_claimed);
  EXPECT_EQ(st.status, ScrollCaptureStatus::idle());
  // Without a new cancel the same render is kept, and the status reads stitching at 90.
  apply_scroll_terminal_outcome(st, {ScrollWorkerOutcome::Rendered{{1, 2, 3}}});
  EXPECT_EQ(st.status, ScrollCaptureStatus::stitching(90));
  EXPECT_FALSE(st.result_claimed);
  // A failed stitch shows its message in the status and also stores it as the stitch outcome.
  apply_scroll_terminal_outcome(st, {ScrollWorkerOutcome::Failed{"No frames to stitch"}});
  EXPECT_EQ(st.status, ScrollCaptureStatus::error("No frames to stitch"));
  EXPECT_EQ(st.stitch_outcome->error(), "No frames to stitch");
}

TEST(ScrollCapture, ContinuationTests) {
  ScrollCaptureInner st;
  capture::LegacyCaptureContinuation c{Uuid::random(), Uuid::random(), capture::LegacyCaptureAction::Scroll};
  st.session_id = c.session_id;
  // A matching session is not enough while the state holds no request id.
  EXPECT_EQ(check_scroll_continuation(st, c).error(), kScrollContinuationMismatch);  // no request id stored
  st.request_id = Uuid::random();
  EXPECT_FALSE(check_scroll_continuation(st, c).ok());  // same session, other request
  st.request_id = c.request_id;
  EXPECT_TRUE(check_scroll_continuation(st, c).ok());
  EXPECT_EQ(require_scroll_continuation(std::nullopt).error(), "Scroll capture has no continuation");
}

}  // namespace
}  // namespace qv::recording
