// Ending sessions: cancel, acknowledgement, window destruction.
#include <gtest/gtest.h>

#include "capture/cleanup/cancel_and_acknowledge.h"
#include "capture/cleanup/cleanup_plan.h"
#include "capture/cleanup/id_sets.h"
#include "capture/cleanup/tests/cleanup_fixture.h"
#include "capture/cleanup/window_destroyed.h"

namespace qv::capture {
namespace {

using testing::CleanupFixture;
using testing::legacy;
using E = CaptureCoordinatorError;
using A = CaptureAction;
using P = CapturePhase;
using O = DeliveryOutcome;
using L = LegacyCaptureAction;

// Both helpers run the call off the main thread while the test pumps the fake main loop, because
// cleanup posts window work there.
struct EndSession : CleanupFixture, ::testing::Test {
  CaptureResult<ReleaseOutcome> cancel(const Uuid& request_id) {
    return off_main([&] { return cancel_capture_session(app, *coordinator, request_id); });
  }
  // The caller label defaults to main, the label these tests use for an acknowledgement that is
  // allowed.
  CaptureResult<ReleaseOutcome> ack(const LegacyCaptureContinuation& c, O outcome, std::string caller = "main") {
    return off_main([&] { return acknowledge_legacy_consumer(app, *coordinator, caller, c, outcome); });
  }
};

// Walks all 7 phases, 9 legacy actions and 4 outcomes, checking legacy_terminal_allowed against a
// compact rule.
TEST(AllowedOutcomes, PhaseTableOfTheAcknowledgement) {
  const L actions[] = {L::Screen, L::Region, L::Window, L::Quick, L::Ocr, L::Translate, L::Beautify, L::Gif, L::Scroll};
  const O outcomes[] = {O::Delivered, O::DeliveryFailed, O::StartupFailed, O::PermissionDenied};
  for (int ph = 0; ph < 7; ++ph)
    for (L a : actions)
      for (O o : outcomes) {
        auto phase = static_cast<P>(ph);
        bool delivery = o == O::Delivered || o == O::DeliveryFailed;
        bool expected;
        // Screen ends only while Capturing. Gif and Scroll end while Capturing, or while Selecting
        // for a non-delivery outcome. Every other action ends while Selecting, or while Capturing
        // for a non-delivery outcome. For example, Region with Delivered is allowed only in
        // Selecting.
        if (a == L::Screen) expected = phase == P::Capturing;
        else if (a == L::Gif || a == L::Scroll) expected = phase == P::Capturing || (!delivery && phase == P::Selecting);
        else expected = phase == P::Selecting || (!delivery && phase == P::Capturing);
        EXPECT_EQ(legacy_terminal_allowed(a, o, phase), expected)
            << text_name(a) << " " << text_name(o) << " " << text_name(phase);
      }
}

TEST_F(EndSession, CancelReleasesTheSessionAndTracesTheRun) {
  auto c = start(A::Region, P::Selecting);
  open("region-overlay-0");
  auto r = cancel(c.request_id);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->is_released());
  EXPECT_FALSE(has_session());
  EXPECT_FALSE(exists("region-overlay-0"));
  auto log = trace_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, "capture.cleanup.started");
  // The first 41 characters cover the origin, the action and the start of the next field.
  EXPECT_EQ(log[0].second.substr(0, 41), "origin=capture-cancel action=Region clean");
  EXPECT_EQ(log[1].first, "capture.cleanup.finished");
  EXPECT_NE(log[1].second.find(" result=released"), std::string::npos);
  // The session is gone, so a second cancel no longer knows the request.
  EXPECT_EQ(cancel(c.request_id).error(), E::stale_request(c.request_id));
}

TEST_F(EndSession, CancelRefusalsInOrder) {
  auto c = start(A::Markup, P::PendingIndeterminate);
  auto w = Uuid::random();
  edit([&](CaptureSession& s) { s.pending_worker = PendingWorker{1, A::Markup, w}; });
  auto r = cancel(c.request_id);
  ASSERT_TRUE(r.ok());
  // With a pending worker, the cancel succeeds without releasing. The answer carries the lease in
  // its pending phase, and the session keeps that phase.
  ASSERT_FALSE(r->is_released());
  EXPECT_EQ(to_json(*r)["lease"]["phase"], "pendingIndeterminate");
  EXPECT_EQ(session().phase, P::PendingIndeterminate);

  auto m = start_markup();
  auto op = Uuid::random();
  edit([&](CaptureSession& s) {
    s.quick_markup->finalization = MarkupFinalization{MarkupCompletionKind::Copy, op, false};
    s.phase = P::Finalizing;
  });
  // While a copy finalization is recorded, a cancel is refused with that operation's id.
  EXPECT_EQ(cancel(m.request_id).error(), E::finalization_in_progress(op));
  edit([](CaptureSession& s) { s.quick_markup->finalization.reset(); });
  // Finalizing with no finalization left is refused with a different error, and an unknown request
  // id is refused as stale.
  EXPECT_EQ(cancel(m.request_id).error(), E::finalization_not_active(m.session_id));
  auto other = Uuid::random();
  EXPECT_EQ(cancel(other).error(), E::stale_request(other));
}

TEST_F(EndSession, FailedCancelKeepsItsOpenStepsForARepeat) {
  auto c = start(A::Screen, P::Capturing);
  edit([](CaptureSession& s) { s.active_window_label = "thumbnail"; });
  open("thumbnail");
  keep_open.insert("thumbnail");
  // The thumbnail refuses to close, so the owned-window step fails after the cancel has already
  // set the phase to Cancelled.
  EXPECT_EQ(cancel(c.request_id).error().kind(), E::Kind::CleanupStepFailed);
  EXPECT_EQ(session().phase, P::Cancelled);
  // A failed non-markup cleanup is left for the caller to repeat, and no background retry is
  // scheduled.
  EXPECT_FALSE(scheduled_retries().contains(session().reservation->plan.cleanup_id)) << "only markup retries alone";
  // An acknowledgement cannot take over a recorded cancel.
  EXPECT_EQ(ack(legacy(c), O::Delivered).error(), E::conflicting_terminal());
  keep_open.clear();
  // Once the window may close, repeating the cancel finishes the open steps and drops the session.
  EXPECT_TRUE(cancel(c.request_id).ok());
  EXPECT_FALSE(has_session());
}

TEST_F(EndSession, FailedMarkupCancelIsRetriedInTheBackground) {
  auto c = start(A::Markup, P::Selecting);
  edit([](CaptureSession& s) { s.active_window_label = "quick-markup"; });
  open("quick-markup");
  keep_open.insert("quick-markup");
  EXPECT_EQ(cancel(c.request_id).error().kind(), E::Kind::CleanupStepFailed);
  keep_open.clear();
  // The background retry releases the session once the window can close, and the traces show the
  // failed run followed by the retry.
  fake().pump_until([&] { return !has_session(); });
  EXPECT_FALSE(has_session());
  fake().pump_until([&] { return trace_events().back() == "capture.cleanup.retry_finished"; });
  auto events = trace_events();
  EXPECT_EQ(events, (std::vector<std::string>{"capture.cleanup.started", "capture.cleanup.finished",
                                              "capture.cleanup.retry_started", "capture.cleanup.retry_finished"}));
  // The retry keeps the origin of the cancel that started it.
  EXPECT_NE(trace_log().back().second.find("origin=capture-cancel"), std::string::npos);
  EXPECT_NE(trace_log().back().second.find(" result=released"), std::string::npos);
}

TEST_F(EndSession, AcknowledgementChecksAndRepeats) {
  auto c = start(A::Region, P::Capturing);
  // A caller other than main is refused.
  EXPECT_EQ(ack(legacy(c), O::Delivered, "region-overlay-0").error(), E::unauthorized_legacy_caller("region-overlay-0"));
  // Region cannot report Delivered while Capturing, as in the phase table above.
  EXPECT_EQ(ack(legacy(c), O::Delivered).error(), E::legacy_terminal_not_allowed(L::Region, O::Delivered, P::Capturing));
  EXPECT_EQ(ack({c.request_id, c.session_id, L::Ocr}, O::Delivered).error(), E::legacy_action_mismatch(A::Region, L::Ocr));
  auto stale = Uuid::random();
  EXPECT_EQ(ack({c.request_id, stale, L::Region}, O::Delivered).error(), E::stale_session(stale));
  edit([](CaptureSession& s) {
    s.phase = P::Selecting;
    s.active_window_label = "thumbnail";
  });
  open("thumbnail");
  keep_open.insert("thumbnail");
  // In Selecting the acknowledgement is allowed, but the thumbnail refuses to close, so the
  // cleanup step fails.
  EXPECT_EQ(ack(legacy(c), O::Delivered).error().kind(), E::Kind::CleanupStepFailed);
  EXPECT_EQ(session().phase, P::Selecting) << "an acknowledgement keeps the phase";
  // Once one terminal is recorded, both a different outcome and a cancel conflict with it.
  EXPECT_EQ(ack(legacy(c), O::DeliveryFailed).error(), E::conflicting_terminal());
  EXPECT_EQ(cancel(c.request_id).error(), E::conflicting_terminal());
  keep_open.clear();
  // The same outcome repeats the cleanup and now releases, after which a further acknowledgement
  // is stale.
  EXPECT_TRUE(ack(legacy(c), O::Delivered).ok());
  EXPECT_EQ(ack(legacy(c), O::Delivered).error(), E::stale_request(c.request_id));
  EXPECT_TRUE(trace_log().empty()) << "the acknowledgement is not traced";

  auto m = start(A::Markup, P::Selecting);
  // A markup session cannot be acknowledged through a legacy continuation.
  EXPECT_EQ(ack({m.request_id, m.session_id, L::Region}, O::Delivered).error(), E::markup_not_representable());
}

TEST_F(EndSession, DestroyingTheQuickMarkupWindowCancelsItsSession) {
  auto c = start_markup("region-overlay-0");
  // A destroyed window that is not the session's own leaves the session untouched.
  off_main([&] { cleanup_after_window_destroyed(app, "region-overlay-1"); });
  EXPECT_TRUE(has_session()) << "another overlay changes nothing";
  off_main([&] { cleanup_after_window_destroyed(app, "region-overlay-0"); });
  EXPECT_FALSE(has_session());
  EXPECT_NE(trace_log().front().second.find("origin=quick-markup-window-destroyed action=Markup"), std::string::npos);
  (void)c;
}

// A finalization with no delivery running is rolled back, so the destroyed window can still cancel
// the session.
TEST_F(EndSession, DestroyedWindowRollsBackAFinalizationThatNobodyCanFinish) {
  start_markup("region-overlay-0");
  auto op = Uuid::random();
  edit([&](CaptureSession& s) {
    s.quick_markup->finalization = MarkupFinalization{MarkupCompletionKind::Save, op, false};
    s.quick_markup->finalized_pngs[op] = {1};
    s.phase = P::Finalizing;
  });
  off_main([&] { cleanup_after_window_destroyed(app, "region-overlay-0"); });
  EXPECT_FALSE(has_session()) << "the session no longer blocks every later capture";
}

// A clock whose sleeps run a hook first, to act between two polls.
struct HookedClock : Clock {
  ManualClock inner;
  std::function<void(int)> on_sleep;
  int sleeps = 0;
  Instant now() const override { return inner.now(); }
  SystemTime system_now() const override { return inner.system_now(); }
  void sleep_for(Duration d) override {
    // The hook receives the 1-based sleep count before the inner clock sleeps.
    if (on_sleep) on_sleep(++sleeps);
    inner.sleep_for(d);
  }
};

TEST_F(EndSession, DestroyedWindowWaitsForARunningDeliveryThenCancels) {
  HookedClock hooked;
  ctx->clock = &hooked;
  start_markup("region-overlay-0");
  auto op = Uuid::random();
  edit([&](CaptureSession& s) {
    s.quick_markup->finalization = MarkupFinalization{MarkupCompletionKind::Copy, op, true};
    s.phase = P::Finalizing;
  });
  // After a few polls the delivery fails and hands the finalization back.
  hooked.on_sleep = [&](int n) {
    // The third sleep clears delivery_in_progress, so the destroy handler has to keep polling
    // until then before it can cancel.
    if (n == 3) edit([](CaptureSession& s) { s.quick_markup->finalization->delivery_in_progress = false; });
  };
  off_main([&] { cleanup_after_window_destroyed(app, "region-overlay-0"); });
  EXPECT_GE(hooked.sleeps, 3);
  EXPECT_FALSE(has_session());
}

TEST_F(EndSession, DestroyedWindowLeavesRecordedEndsAndPendingWorkersAlone) {
  auto c = start_markup("region-overlay-0");
  edit([&](CaptureSession& s) {
    // A recorded terminal already owns the session, so the destroyed window changes nothing.
    s.reservation = CleanupReservation{{}, MarkupCompletionTerminal{c.session_id, Uuid::random(), MarkupCompletionKind::Save}, 0};
  });
  off_main([&] { cleanup_after_window_destroyed(app, "region-overlay-0"); });
  EXPECT_TRUE(has_session());
  start(A::Markup, P::PendingIndeterminate);
  edit([](CaptureSession& s) { s.active_window_label = "region-overlay-0"; });
  off_main([&] { cleanup_after_window_destroyed(app, "region-overlay-0"); });
  // A session waiting on an indeterminate worker is neither cancelled nor given a reservation.
  EXPECT_EQ(session().phase, P::PendingIndeterminate);
  EXPECT_FALSE(session().reservation);
}

}  // namespace
}  // namespace qv::capture
