/*
 * Tests how capture workers are bound to the current session: register, rebind, look up, park and
 * settle, in legacy and markup variants, plus set_active_window_label. Sessions are seeded with
 * CoordinatorFixture and terminal records with FakeWorkerLedger::finish, so settlement can meet
 * missing, mismatched and matching proof. Several tests pin the order of checks, because the first
 * failing check decides the reported error.
 */
#include "capture/session/worker_binding.h"

#include <gtest/gtest.h>

#include "capture/session/tests/session_fixture.h"

namespace qv::capture {
namespace {

using testing::CoordinatorFixture;
using testing::legacy;
using E = CaptureCoordinatorError;
using P = CapturePhase;
using A = CaptureAction;

TEST(WorkerBinding, RegisterIsIdempotentAndRefusesAnotherWorker) {
  CoordinatorFixture f;
  auto c = f.start(A::Region, P::Capturing);
  auto w = Uuid::random();
  ASSERT_TRUE(register_pending_legacy_worker(*f.coordinator, legacy(c), w).ok());
  // Registering the same worker again succeeds and leaves the flag at 1.
  ASSERT_TRUE(register_pending_legacy_worker(*f.coordinator, legacy(c), w).ok());
  EXPECT_EQ(f.session().pending_worker->flag, 1);
  auto w2 = Uuid::random();
  // A different worker is refused, naming the bound worker first and the newcomer second.
  EXPECT_EQ(register_pending_legacy_worker(*f.coordinator, legacy(c), w2).error(), E::pending_worker_mismatch(w, w2));
  EXPECT_EQ(*pending_legacy_worker(*f.coordinator, legacy(c)), w);
}

TEST(WorkerBinding, RebindHandsTheSessionToTheNextWorkerOnce) {
  CoordinatorFixture f;
  auto c = f.start(A::Scroll, P::Capturing);
  auto loop = Uuid::random(), stitch = Uuid::random(), other = Uuid::random();
  // With no worker bound, the expected id is reported as the nil Uuid().
  EXPECT_EQ(rebind_pending_legacy_worker(*f.coordinator, legacy(c), loop, stitch).error(),
            E::pending_worker_mismatch(Uuid(), loop));
  ASSERT_TRUE(register_pending_legacy_worker(*f.coordinator, legacy(c), loop).ok());
  // The flag is cleared by hand, and after the rebind it is still 0.
  f.edit([](CaptureSession& s) { s.pending_worker->flag = 0; });
  ASSERT_TRUE(rebind_pending_legacy_worker(*f.coordinator, legacy(c), loop, stitch).ok());
  EXPECT_EQ(*pending_legacy_worker(*f.coordinator, legacy(c)), stitch);
  EXPECT_EQ(f.session().pending_worker->flag, 0);
  // Already handed over: nothing to do; a stranger's id is refused.
  EXPECT_TRUE(rebind_pending_legacy_worker(*f.coordinator, legacy(c), loop, stitch).ok());
  // The refusal names the current worker, stitch, as expected.
  EXPECT_EQ(rebind_pending_legacy_worker(*f.coordinator, legacy(c), other, Uuid::random()).error(),
            E::pending_worker_mismatch(stitch, other));
  f.edit([](CaptureSession& s) { s.phase = P::Annotating; });
  // In Annotating, the refusal reports the current phase as both from and next.
  EXPECT_EQ(rebind_pending_legacy_worker(*f.coordinator, legacy(c), stitch, other).error(),
            E::invalid_transition(P::Annotating, P::Annotating));
}

TEST(WorkerBinding, LegacyChecksInOrder) {
  CoordinatorFixture f;
  auto w = Uuid::random();
  auto c = f.start(A::Region, P::Delayed);
  // In Delayed, registration is refused in the same way, naming the current phase twice.
  EXPECT_EQ(register_pending_legacy_worker(*f.coordinator, legacy(c), w).error(),
            E::invalid_transition(P::Delayed, P::Delayed));
  f.edit([](CaptureSession& s) { s.phase = P::Selecting; });
  // The session id is compared too, for binding, lookup and parking alike.
  LegacyCaptureContinuation wrong_session{c.request_id, Uuid::random(), LegacyCaptureAction::Region};
  EXPECT_EQ(register_pending_legacy_worker(*f.coordinator, wrong_session, w).error(),
            E::stale_session(wrong_session.session_id));
  EXPECT_EQ(pending_legacy_worker(*f.coordinator, wrong_session).error(), E::stale_session(wrong_session.session_id));
  EXPECT_EQ(park_legacy_worker(*f.coordinator, wrong_session, w, 1).error(), E::stale_session(wrong_session.session_id));
  LegacyCaptureContinuation wrong_action{c.request_id, c.session_id, LegacyCaptureAction::Ocr};
  EXPECT_EQ(register_pending_legacy_worker(*f.coordinator, wrong_action, w).error(),
            E::legacy_action_mismatch(A::Region, LegacyCaptureAction::Ocr));
  // A lookup with no bound worker reports a mismatch of two nil ids.
  EXPECT_EQ(pending_legacy_worker(*f.coordinator, legacy(c)).error(), E::pending_worker_mismatch(Uuid(), Uuid()));
  auto m = f.start(A::Markup, P::Capturing);
  // A Markup session cannot be addressed through a legacy continuation, whatever legacy action is
  // claimed.
  EXPECT_EQ(register_pending_legacy_worker(*f.coordinator, {m.request_id, m.session_id, LegacyCaptureAction::Region}, w)
                .error(),
            E::markup_not_representable());
}

TEST(WorkerBinding, ParkingMovesToPendingAndARefusalChangesNothing) {
  CoordinatorFixture f;
  auto w = Uuid::random();
  auto c = f.start(A::Screen, P::Capturing);
  ASSERT_TRUE(register_pending_legacy_worker(*f.coordinator, legacy(c), w).ok());
  // Parking twice is accepted. The phase becomes PendingIndeterminate and the flag takes the value
  // from the last call.
  ASSERT_TRUE(park_legacy_worker(*f.coordinator, legacy(c), w, 1).ok());
  ASSERT_TRUE(park_legacy_worker(*f.coordinator, legacy(c), w, 0).ok());
  EXPECT_EQ(f.session().phase, P::PendingIndeterminate);
  EXPECT_EQ(f.session().pending_worker->flag, 0);

  // A markup parking in annotating is refused before the record is written.
  auto m = f.start_markup();
  EXPECT_EQ(park_markup_worker(*f.coordinator, m, w).error(), E::invalid_transition(P::Annotating, P::PendingIndeterminate));
  EXPECT_FALSE(f.session().pending_worker.has_value());
  EXPECT_EQ(f.session().phase, P::Annotating);
}

TEST(WorkerBinding, MarkupTwinChecks) {
  CoordinatorFixture f;
  auto w = Uuid::random();
  auto c = f.start(A::Region, P::Capturing);
  CaptureContinuation as_markup{c.request_id, c.session_id, A::Markup};
  // The session's own action is reported, even when the continuation claims Markup.
  EXPECT_EQ(register_pending_markup_worker(*f.coordinator, c, w).error(), E::invalid_action(A::Region));
  EXPECT_EQ(register_pending_markup_worker(*f.coordinator, as_markup, w).error(), E::invalid_action(A::Region));
  auto m = f.start(A::Markup, P::Selecting);
  ASSERT_TRUE(register_pending_markup_worker(*f.coordinator, m, w).ok());
  EXPECT_EQ(*pending_markup_worker(*f.coordinator, m), w);
  ASSERT_TRUE(park_markup_worker(*f.coordinator, m, w).ok());
  EXPECT_EQ(f.session().phase, P::PendingIndeterminate);
}

TEST(WorkerBinding, SettlementNeedsTerminalProof) {
  CoordinatorFixture f;
  auto w = Uuid::random();
  auto c = f.start(A::Window, P::Selecting);
  ASSERT_TRUE(register_pending_legacy_worker(*f.coordinator, legacy(c), w).ok());
  // With no ledger record, settlement fails with an internal error naming the worker.
  EXPECT_EQ(settle_capture_worker_terminal(*f.coordinator, legacy(c), w).error(),
            E::internal("capture worker " + w.str() + " has no terminal proof to settle"));
  // A record filed under a different session id fails the ownership check.
  f.ledger->finish(w, {c.request_id, Uuid::random(), c.action});
  EXPECT_EQ(settle_capture_worker_terminal(*f.coordinator, legacy(c), w).error(),
            E::internal("capture worker " + w.str() + " terminal ownership did not match"));
  f.ledger->finish(w, c);
  // Matching proof settles the worker: false is returned while the session remains, the pending
  // worker is cleared and the worker is retired.
  auto settled = settle_capture_worker_terminal(*f.coordinator, legacy(c), w);
  ASSERT_TRUE(settled.ok());
  EXPECT_FALSE(*settled);
  EXPECT_FALSE(f.session().pending_worker.has_value());
  EXPECT_EQ(f.ledger->retired, std::vector<Uuid>{w});
}

TEST(WorkerBinding, SettlementOfAPendingOrGoneSession) {
  CoordinatorFixture f;
  auto w = Uuid::random();
  auto c = f.start(A::Ocr, P::Capturing);
  f.ledger->finish(w, c);
  ASSERT_TRUE(park_legacy_worker(*f.coordinator, legacy(c), w, 1).ok());
  // A worker parked with flag 1 cannot settle yet. Once the session is gone, settling returns
  // true.
  EXPECT_EQ(settle_capture_worker_terminal(*f.coordinator, legacy(c), w).error(), E::pending_worker_in_progress(w));
  (*f.coordinator->lock())->session.reset();
  EXPECT_EQ(*settle_capture_worker_terminal(*f.coordinator, legacy(c), w), true);

  auto m = f.start(A::Markup, P::Capturing);
  f.ledger->finish(w, m);
  // A markup worker with proof but no binding gets a mismatch against the nil id. An unknown
  // worker fails on missing proof first.
  EXPECT_EQ(settle_markup_worker_terminal(*f.coordinator, m, w).error(), E::pending_worker_mismatch(Uuid(), w));
  auto other = Uuid::random();
  EXPECT_EQ(settle_markup_worker_terminal(*f.coordinator, m, other).error(),
            E::internal("Quick Markup worker " + other.str() + " has no terminal proof to settle"));
}

TEST(WorkerBinding, ActiveWindowLabelOfAMarkupCapture) {
  CoordinatorFixture f;
  auto r = f.start(A::Region, P::Capturing);
  // For non-markup actions the call succeeds and ignores even a blank label.
  EXPECT_TRUE(set_active_window_label(*f.coordinator, r, " ").ok()) << "other actions are left alone";
  auto m = f.start(A::Markup, P::Capturing);
  // A label made only of whitespace, including U+3000, is refused.
  EXPECT_EQ(set_active_window_label(*f.coordinator, m, " \t\u3000").error(), "InvalidWindowLabel");
  ASSERT_TRUE(set_active_window_label(*f.coordinator, m, " region-overlay-0 ").ok());
  // The label is stored verbatim, without trimming.
  EXPECT_EQ(f.session().active_window_label, " region-overlay-0 ");
  ASSERT_TRUE(set_active_window_label(*f.coordinator, m, "region-overlay-1").ok());
  f.edit([](CaptureSession& s) { s.phase = P::Annotating; });
  // Once the session is in Annotating, the label can no longer change.
  EXPECT_EQ(set_active_window_label(*f.coordinator, m, "region-overlay-2").error(), "ActiveWindowImmutable");
  CaptureContinuation stale{Uuid::random(), m.session_id, A::Markup};
  // A wrong request id is reported before anything else, in text form.
  EXPECT_EQ(set_active_window_label(*f.coordinator, stale, "x").error(), E::stale_request(stale.request_id).text());
}

}  // namespace
}  // namespace qv::capture
