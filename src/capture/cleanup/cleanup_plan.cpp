/*
 * Builds a session's clean-up plan from its current state and terminal, and stores it as a
 * reservation with no steps completed. Later callers trim that plan by the reservation's
 * completed-step bits. Also turns a clean-up result into the report text used in trace lines.
 */
#include "capture/cleanup/cleanup_plan.h"

namespace qv::capture {

CleanupPlan record_terminal_and_reserve_cleanup(CaptureSession& s, const CaptureTerminal& terminal) {
  CleanupPlan plan;
  // A quick-markup session releases its own markup window and focus target; other sessions release
  // the active window and the previous focus.
  if (s.quick_markup) {
    plan.owned_window_label = s.quick_markup->window_label;
    plan.focus_target = s.quick_markup->focus_target;
  } else {
    plan.owned_window_label = s.active_window_label;
    plan.focus_target = s.previous_focus;
  }
  if (s.pending_worker) plan.worker_id = s.pending_worker->worker_id;
  if (const auto* done = std::get_if<MarkupCompletionTerminal>(&terminal);
      done && done->kind == MarkupCompletionKind::Copy)
    plan.payload_operation_id = done->operation_id;
  // Overlay bytes are always cleared. Stopping a worker and restoring focus are planned only when
  // a worker or a focus target exists.
  plan.clear_overlay_bytes = true;
  plan.stop_capture_worker = s.pending_worker.has_value();
  plan.restore_focus = plan.focus_target.has_value();
  plan.cleanup_id = Uuid::random();
  plan.request_id = s.request_id;
  plan.worker_session_id = s.session_id;
  plan.session_id = s.session_id;
  plan.action = s.action;

  // Cancel moves the phase to Cancelled, a pending-worker end to PendingIndeterminate, and a
  // markup completion to Finalizing. A legacy outcome terminal leaves the phase unchanged.
  if (std::holds_alternative<CancelTerminal>(terminal)) s.phase = CapturePhase::Cancelled;
  if (std::holds_alternative<PendingWorkerEndedTerminal>(terminal)) s.phase = CapturePhase::PendingIndeterminate;
  if (std::holds_alternative<MarkupCompletionTerminal>(terminal)) s.phase = CapturePhase::Finalizing;
  // The binding is dropped here, but its id lives on in plan.worker_id for the stop step.
  s.pending_worker.reset();
  s.reservation = CleanupReservation{plan, terminal, 0};
  return plan;
}

CleanupPlan remaining_cleanup_plan(const CleanupReservation& r) {
  CleanupPlan plan = r.plan;
  // Example: if completed_steps holds only the RemovePayload bit, the returned plan keeps the
  // reserved one except that payload_operation_id is cleared.
  auto done = [&](CleanupStep s) { return (r.completed_steps & step_bit(s)) != 0; };
  if (done(CleanupStep::ClearOverlayBytes)) plan.clear_overlay_bytes = false;
  if (done(CleanupStep::RemovePayload)) plan.payload_operation_id.reset();
  if (done(CleanupStep::StopCaptureWorker)) plan.stop_capture_worker = false;
  if (done(CleanupStep::RestoreFocus)) plan.restore_focus = false;
  return plan;
}

std::string format_cleanup_report(const std::string& origin, const Uuid& cleanup_id,
                                  const CaptureResult<ReleaseOutcome>& result) {
  std::string out = "origin=" + origin + " cleanup_id=" + cleanup_id.str();
  if (result.ok()) return out + " result=released";
  using K = CaptureCoordinatorError::Kind;
  const auto& e = result.error();
  // Only four error kinds get their own code, and a failed step also names the step. Every other
  // kind is reported as "coordinator".
  switch (e.kind()) {
    case K::StaleSession: return out + " result=error code=staleSession";
    case K::CleanupIdMismatch: return out + " result=error code=cleanupIdMismatch";
    case K::CleanupIncomplete: return out + " result=error code=cleanupIncomplete";
    case K::CleanupStepFailed:
      return out + " result=error code=cleanupStepFailed step=" + std::string(text_name(*e.step()));
    default: return out + " result=error code=coordinator";
  }
}

}  // namespace qv::capture
