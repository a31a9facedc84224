/*
 * Checks the plan helpers without an app. The tests cover which steps
 * record_terminal_and_reserve_cleanup reserves and how it changes the session, and show that
 * remaining_cleanup_plan drops steps whose bits are set. They also pin the exact report strings
 * that format_cleanup_report builds for a release and for each error kind.
 */
#include "capture/cleanup/cleanup_plan.h"

#include <gtest/gtest.h>

#include "capture/session/tests/session_fixture.h"

namespace qv::capture {
namespace {

using testing::CoordinatorFixture;
using E = CaptureCoordinatorError;

TEST(CleanupPlan, ReservedStepsFollowTheSessionNotTheOutcome) {
  CoordinatorFixture f;
  // A legacy acknowledgement of a plain region capture: overlays only.
  auto c = f.start(CaptureAction::Region, CapturePhase::Selecting);
  CaptureSession s = f.session();
  // s is a copy, so the helper changes only it and not the coordinator's session.
  auto plan = record_terminal_and_reserve_cleanup(
      s, LegacyOutcomeTerminal{LegacyCaptureAction::Region, c.request_id, c.session_id, DeliveryOutcome::Delivered});
  EXPECT_TRUE(plan.clear_overlay_bytes);
  EXPECT_FALSE(plan.payload_operation_id || plan.stop_capture_worker || plan.restore_focus);
  // An acknowledgement reserves cleanup without moving the phase.
  EXPECT_EQ(s.phase, CapturePhase::Selecting);
  EXPECT_EQ(plan.worker_session_id, c.session_id);

  // A quick-markup copy with a focus target and a bound worker: all four.
  auto m = f.start_markup("region-overlay-2");
  auto op = Uuid::random(), worker = Uuid::random();
  s = f.session();
  s.quick_markup->focus_target = "windows:1a2b";
  // A bound worker moves into the plan: its id appears there, and the session's pending_worker is
  // cleared.
  s.pending_worker = PendingWorker{1, CaptureAction::Markup, worker};
  plan = record_terminal_and_reserve_cleanup(s, MarkupCompletionTerminal{m.session_id, op, MarkupCompletionKind::Copy});
  EXPECT_TRUE(plan.clear_overlay_bytes && plan.stop_capture_worker && plan.restore_focus);
  EXPECT_EQ(plan.payload_operation_id, op);
  EXPECT_EQ(plan.worker_id, worker);
  EXPECT_EQ(plan.owned_window_label, "region-overlay-2");
  EXPECT_EQ(plan.focus_target, "windows:1a2b");
  EXPECT_EQ(s.phase, CapturePhase::Finalizing);
  EXPECT_FALSE(s.pending_worker);
  ASSERT_TRUE(s.reservation);
  // A fresh reservation has no step completed.
  EXPECT_EQ(s.reservation->completed_steps, 0);

  // A save reserves no payload removal; a cancel moves to cancelled.
  s = f.session();
  // A save has no clipboard payload, so no payload removal is reserved.
  EXPECT_FALSE(record_terminal_and_reserve_cleanup(s, MarkupCompletionTerminal{m.session_id, op, MarkupCompletionKind::Save})
                   .payload_operation_id);
  s = f.session();
  record_terminal_and_reserve_cleanup(s, CancelTerminal{m.request_id});
  EXPECT_EQ(s.phase, CapturePhase::Cancelled);
}

TEST(CleanupPlan, RemainingPlanDropsCompletedSteps) {
  CleanupReservation r;
  r.plan.clear_overlay_bytes = r.plan.stop_capture_worker = r.plan.restore_focus = true;
  r.plan.payload_operation_id = Uuid::random();
  // Two of four steps are done, so the remaining plan keeps only the worker stop and the focus
  // restore.
  r.completed_steps = step_bit(CleanupStep::ClearOverlayBytes) | step_bit(CleanupStep::RemovePayload);
  auto plan = remaining_cleanup_plan(r);
  EXPECT_FALSE(plan.clear_overlay_bytes);
  EXPECT_FALSE(plan.payload_operation_id);
  EXPECT_TRUE(plan.stop_capture_worker && plan.restore_focus);
}

TEST(CleanupPlan, ReportTexts) {
  auto id = *Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0c8");
  const std::string head = "origin=capture-cancel cleanup_id=67e55044-10b1-426f-9247-bb680e5fe0c8";
  auto report = [&](CaptureResult<ReleaseOutcome> r) { return format_cleanup_report("capture-cancel", id, r); };
  EXPECT_EQ(report(ReleaseOutcome::released()), head + " result=released");
  EXPECT_EQ(report(Err{E::cleanup_step_failed(CleanupStep::ClearOverlayBytes, "x")}),
            head + " result=error code=cleanupStepFailed step=ClearOverlayBytes");
  EXPECT_EQ(report(Err{E::stale_session(id)}), head + " result=error code=staleSession");
  EXPECT_EQ(report(Err{E::cleanup_id_mismatch(id, id)}), head + " result=error code=cleanupIdMismatch");
  EXPECT_EQ(report(Err{E::cleanup_incomplete(id, id)}), head + " result=error code=cleanupIncomplete");
  // A poisoned lock is reported under the generic code coordinator.
  EXPECT_EQ(report(Err{E::lock_poisoned()}), head + " result=error code=coordinator");
}

}  // namespace
}  // namespace qv::capture
