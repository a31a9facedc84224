/*
 * Checks how a capture release ends a session. Each test starts a session through CleanupFixture,
 * adjusts it with edit, and records a terminal under the coordinator lock to reserve a
 * CleanupPlan. It then runs the release off the main thread. Afterwards it inspects which fake
 * windows still exist, the overlay, focus and worker-ledger fakes, the reservation's
 * completed_steps bits and last_released. A failing step leaves the session and its reservation in
 * place, and later runs resume from the steps still open.
 */
#include "capture/cleanup/release.h"

#include <gtest/gtest.h>

#include "capture/cleanup/cleanup_plan.h"
#include "capture/cleanup/cleanup_runs.h"
#include "capture/cleanup/id_sets.h"
#include "capture/cleanup/tests/cleanup_fixture.h"

namespace qv::capture {
namespace {

using testing::CleanupFixture;
using E = CaptureCoordinatorError;
using A = CaptureAction;
using P = CapturePhase;

struct Release : CleanupFixture, ::testing::Test {
  // Records a cancel and answers its plan.
  CleanupPlan cancel_plan() {
    auto locked = coordinator->lock();
    // A session must already exist, because this dereferences it without a check; the lock is held
    // only until the plan is returned.
    auto& s = *(*locked)->session;
    return record_terminal_and_reserve_cleanup(s, CancelTerminal{s.request_id});
  }
  CaptureResult<ReleaseOutcome> release(const CleanupPlan& plan) {
    return off_main([&] { return cleanup_owned_capture_resources(app, *coordinator, plan); });
  }
};

// Only the session's windows close: both region overlays, the countdown and the active window
// label go, while pin-0 and main remain. The overlay fake sees exactly one cancel and one clear.
TEST_F(Release, ClosesOverlaysCountdownAndTheOwnedWindowThenRemovesTheSession) {
  start(A::Gif, P::Selecting);
  edit([](CaptureSession& s) { s.active_window_label = "recording-toolbar"; });
  for (auto l : {"region-overlay-0", "region-overlay-3", "countdown", "recording-toolbar", "pin-0"}) open(l);
  auto plan = cancel_plan();
  ASSERT_TRUE(release(plan).ok());
  for (auto l : {"region-overlay-0", "region-overlay-3", "countdown", "recording-toolbar"}) EXPECT_FALSE(exists(l)) << l;
  EXPECT_TRUE(exists("pin-0"));
  EXPECT_TRUE(exists("main"));
  EXPECT_EQ(overlays->cancels, 1);
  EXPECT_EQ(overlays->clears, 1);
  EXPECT_FALSE(has_session());
  EXPECT_EQ((*coordinator->lock())->last_released, (LastReleased{plan.session_id, plan.cleanup_id}));
  // A runner whose remaining steps were all done by another learns the release
  // from lastReleased.
  auto nothing_left = plan;
  // With its one open step switched off, this plan has nothing left to do, yet it still answers ok
  // because its ids match last_released.
  nothing_left.clear_overlay_bytes = false;
  EXPECT_TRUE(release(nothing_left).ok());
  auto other = nothing_left;
  // The same session with a fresh cleanup id no longer matches last_released, so the release
  // reports the session as stale.
  other.cleanup_id = Uuid::random();
  EXPECT_EQ(release(other).error(), E::stale_session(plan.session_id));
}

// keep_open makes the fake refuse to close thumbnail. The failure is reported as the
// ClearOverlayBytes step, the session stays and no step bit is set, so a retry must run every step
// again.
TEST_F(Release, OwnedWindowThatRefusesToCloseFailsTheStepAndKeepsTheReservation) {
  start(A::Region, P::Selecting);
  edit([](CaptureSession& s) { s.active_window_label = "thumbnail"; });
  open("thumbnail");
  keep_open.insert("thumbnail");
  auto plan = cancel_plan();
  auto r = release(plan);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), E::cleanup_step_failed(CleanupStep::ClearOverlayBytes, "owned capture window did not close"));
  ASSERT_TRUE(has_session());
  EXPECT_EQ(session().reservation->completed_steps, 0);
}

TEST_F(Release, OverlayLabelsAndMainAreNeverClosedAsTheOwnedWindow) {
  // main goes into keep_open, so any attempt to close it would fail the release as in the test
  // above. An ok release therefore shows main was never closed, whether it or an overlay label was
  // the active window.
  for (auto owned : {"main", "region-overlay-1"}) {
    start(A::Markup, P::Selecting);
    edit([&](CaptureSession& s) { s.active_window_label = owned; });
    keep_open.insert("main");
    ASSERT_TRUE(release(cancel_plan()).ok()) << owned;
    EXPECT_TRUE(exists("main"));
  }
}

TEST_F(Release, FailedPayloadStepIsResumedWithoutRepeatingEarlierSteps) {
  std::atomic<int> payload_calls{0};
  // Calls 1 and 2 answer false and call 3 answers true, so the release fails at RemovePayload and
  // the first retry attempt fails again.
  ctx->payloads = [&](const Uuid&) { return ++payload_calls >= 3; };
  auto m = start_markup();
  edit([](CaptureSession& s) { s.quick_markup->focus_target = "windows:1a2b"; });
  focus->add_window(0x1a2b);
  CleanupPlan plan;
  {
    auto locked = coordinator->lock();
    plan = record_terminal_and_reserve_cleanup(*(*locked)->session,
                                               MarkupCompletionTerminal{m.session_id, Uuid::random(),
                                                                        MarkupCompletionKind::Copy});
  }
  auto r = release(plan);
  EXPECT_EQ(r.error(), E::cleanup_step_failed(CleanupStep::RemovePayload, "owned clipboard payload cleanup has not converged"));
  // completed_steps is a bit set; after the failure only ClearOverlayBytes is marked, so the retry
  // below skips it.
  EXPECT_EQ(session().reservation->completed_steps, step_bit(CleanupStep::ClearOverlayBytes));

  auto start_time = clock.now();
  auto open_steps = remaining_cleanup_plan(*session().reservation);
  auto retried = off_main(
      [&] { return run_bounded_cleanup_retry(app, *coordinator, open_steps, kCleanupRetryDelay, kCleanupRetryAttempts); });
  ASSERT_TRUE(retried.ok());
  // Call 1 came from the release, call 2 from the first retry attempt and call 3 from the second,
  // so exactly one pause of kCleanupRetryDelay passed on the fixture clock.
  EXPECT_EQ(payload_calls, 3);
  EXPECT_EQ(overlays->cancels, 1) << "ClearOverlayBytes ran once";
  EXPECT_EQ(clock.now() - start_time, kCleanupRetryDelay) << "one failed attempt, one pause";
  EXPECT_EQ(focus->focus_requests(), std::vector<uint64_t>{0x1a2b});
  EXPECT_FALSE(has_session());
}

TEST_F(Release, FocusGoesToALiveNativeHandleOnly) {
  focus->add_window(0x1a2b);
  // Only bare hex naming a window the focus fake knows earns a focus request. The 0x prefix, a
  // negative value, no digits and the unknown ffff all get none.
  for (auto [target, expect_request] : {std::pair{"windows:1a2b", true}, {"windows:0x1a2b", false}, {"windows:-5", false},
                                        {"windows:", false}, {"windows:ffff", false}}) {
    start(A::Markup, P::Selecting);
    edit([&](CaptureSession& s) { s.previous_focus = target; });
    auto before = focus->focus_requests().size();
    ASSERT_TRUE(release(cancel_plan()).ok());
    EXPECT_EQ(focus->focus_requests().size() - before, expect_request ? 1u : 0u) << target;
  }
  // A framework window named as the target is shown and focused instead.
  start(A::Markup, P::Selecting);
  edit([](CaptureSession& s) { s.previous_focus = "main"; });
  ASSERT_TRUE(release(cancel_plan()).ok());
  EXPECT_TRUE(*app->get_window("main")->is_visible());
}

TEST_F(Release, StopCaptureWorkerWaitsForTerminalProofAndRetires) {
  auto c = start(A::Window, P::Capturing);
  auto w = Uuid::random();
  edit([&](CaptureSession& s) { s.pending_worker = PendingWorker{1, A::Window, w}; });
  // Making w the owner of the Window family is what lets the stop step accept it; the refusals
  // test covers the other cases.
  ledger->family_owner[A::Window] = w;
  // The worker ends after the third stop request.
  ledger->on_stop = [&](size_t n) {
    if (n == 3) ledger->finish(w, c);
  };
  // Four stop requests are expected: finish records the proof on the third, one more follows, and
  // w ends up as the only retired worker.
  ASSERT_TRUE(release(cancel_plan()).ok());
  EXPECT_EQ(ledger->stop_count(), 4u) << "one more once the proof is in";
  EXPECT_EQ(ledger->retired, std::vector<Uuid>{w});
  EXPECT_FALSE(has_session());
}

TEST_F(Release, StopCaptureWorkerRefusals) {
  struct Case {
    const char* name;
    std::function<void(const CaptureContinuation&, const Uuid&)> setup;
    std::string ending;
  };
  // Each case pairs a refusal with the ending it adds to the worker's message: w is not the family
  // owner, there is no record at all, or a record keeps the request id and action but has a fresh
  // id in its second field.
  Case cases[] = {
      {"another family owner", [&](auto&, auto&) { ledger->family_owner[A::Window] = Uuid::random(); },
       " is not the active family owner"},
      {"no proof at all", [&](auto&, auto&) {}, " has no retained supervisor proof"},
      {"record of another session",
       [&](auto& c, auto& w) { ledger->finish(w, {c.request_id, Uuid::random(), c.action}); },
       " terminal ownership did not match cleanup"},
  };
  for (auto& tc : cases) {
    ledger->family_owner.clear();
    ledger->records.clear();
    auto c = start(A::Window, P::Capturing);
    auto w = Uuid::random();
    edit([&](CaptureSession& s) { s.pending_worker = PendingWorker{1, A::Window, w}; });
    tc.setup(c, w);
    auto r = release(cancel_plan());
    ASSERT_FALSE(r.ok()) << tc.name;
    EXPECT_EQ(r.error(), E::cleanup_step_failed(CleanupStep::StopCaptureWorker, "capture worker " + w.str() + tc.ending));
    EXPECT_EQ(session().reservation->completed_steps, step_bit(CleanupStep::ClearOverlayBytes)) << tc.name;
  }
}

// No record is ever made, so the step keeps waiting on the fixture clock and gives up once at
// least two seconds have passed on it.
TEST_F(Release, StopCaptureWorkerGivesUpAfterTwoSeconds) {
  start(A::Window, P::Capturing);
  auto w = Uuid::random();
  edit([&](CaptureSession& s) { s.pending_worker = PendingWorker{1, A::Window, w}; });
  ledger->family_owner[A::Window] = w;
  auto t0 = clock.now();
  auto r = release(cancel_plan());
  EXPECT_EQ(r.error(),
            E::cleanup_step_failed(CleanupStep::StopCaptureWorker, "capture worker " + w.str() + " has not reached terminal proof"));
  EXPECT_GE(clock.now() - t0, std::chrono::seconds(2));
}

TEST_F(Release, GuardedRunsOfOneCleanupAreExclusive) {
  start(A::Region, P::Selecting);
  auto plan = cancel_plan();
  // The first run waits for the main thread, which is not served yet.
  auto first = std::async(std::launch::async, [&] { return run_guarded_cleanup(app, *coordinator, plan); });
  while (!running_cleanups().contains(plan.cleanup_id)) std::this_thread::yield();
  // While the first run is registered in running_cleanups, a second guarded run of the same plan
  // is refused at once with cleanup_incomplete.
  EXPECT_EQ(run_guarded_cleanup(app, *coordinator, plan).error(), E::cleanup_incomplete(plan.session_id, plan.cleanup_id));
  // The main thread is served only now, which lets the first run finish and drop its entry from
  // running_cleanups.
  fake().pump_until([&] { return first.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  EXPECT_TRUE(first.get().ok());
  EXPECT_FALSE(running_cleanups().contains(plan.cleanup_id));
}

}  // namespace
}  // namespace qv::capture
