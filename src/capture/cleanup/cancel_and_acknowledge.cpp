/*
 * Ends a capture session from a cancel or a legacy acknowledgement in two stages. Under the
 * coordinator lock the request is checked against the one current session and a terminal is
 * recorded with its clean-up reservation; a repeat of the same terminal gets back the still-open
 * plan instead. The lock is taken inside an inner block, so it is released before the clean-up
 * runs. The quick-markup cancel first discards a finalization whose delivery has ended, then
 * reuses the plain cancel checks.
 */
#include "capture/cleanup/cancel_and_acknowledge.h"

#include "capture/cleanup/cleanup_plan.h"
#include "capture/cleanup/cleanup_runs.h"
#include "capture/cleanup/release.h"

namespace qv::capture {
namespace {

using E = CaptureCoordinatorError;
using P = CapturePhase;
using L = LegacyCaptureAction;
using O = DeliveryOutcome;

}  // namespace

// Example: a Gif acknowledged as Delivered is accepted only while Capturing, but as any other
// outcome also while Selecting. Screen accepts Capturing whatever the outcome. The remaining
// actions need Selecting for Delivered or DeliveryFailed.
bool legacy_terminal_allowed(L action, O outcome, P phase) {
  bool delivery = outcome == O::Delivered || outcome == O::DeliveryFailed;
  switch (action) {
    case L::Screen: return phase == P::Capturing;
    case L::Gif:
    case L::Scroll:
      return delivery ? phase == P::Capturing : (phase == P::Capturing || phase == P::Selecting);
    default: return delivery ? phase == P::Selecting : (phase == P::Capturing || phase == P::Selecting);
  }
}

CaptureResult<CleanupPlan> reserve_cancel_cleanup(CoordinatorState& st, const Uuid& request_id) {
  auto& s = st.session;
  // A missing session, or one owned by another request, answers stale_request.
  if (!s || s->request_id != request_id) return Err{E::stale_request(request_id)};
  // A reservation exists already: the same cancel resumes its open steps, and any other terminal
  // conflicts.
  if (s->reservation) {
    const auto* cancel = std::get_if<CancelTerminal>(&s->reservation->terminal);
    if (cancel && cancel->request_id == request_id) return remaining_cleanup_plan(*s->reservation);
    return Err{E::conflicting_terminal()};
  }
  // The checks run in this order, so a parked worker is reported before any finalization. Uuid()
  // stands in when no worker is bound.
  if (s->phase == P::PendingIndeterminate)
    return Err{E::pending_worker_in_progress(s->pending_worker ? s->pending_worker->worker_id : Uuid())};
  if (s->quick_markup && s->quick_markup->finalization)
    return Err{E::finalization_in_progress(s->quick_markup->finalization->operation_id)};
  // Finalizing is refused here only when no quick-markup finalization is recorded, because the
  // check above catches that case first.
  if (s->phase == P::Finalizing) return Err{E::finalization_not_active(s->session_id)};
  return record_terminal_and_reserve_cleanup(*s, CancelTerminal{request_id});
}

CaptureResult<CleanupPlan> reserve_quick_markup_cancel(CoordinatorState& st, const Uuid& request_id) {
  auto& s = st.session;
  std::optional<Uuid> payload;
  if (s && s->request_id == request_id && !s->reservation && s->quick_markup) {
    auto& fin = s->quick_markup->finalization;
    // Only an ended delivery is discarded. A copy's operation id is saved before the reset so its
    // clipboard payload is still removed. Returning the phase to Annotating lets the Finalizing
    // and finalization checks in reserve_cancel_cleanup pass.
    if (fin && fin->delivery_ended) {
      if (fin->kind == MarkupCompletionKind::Copy) payload = fin->operation_id;
      s->quick_markup->finalized_pngs.erase(fin->operation_id);
      fin.reset();
      s->phase = P::Annotating;
    }
  }
  auto plan = reserve_cancel_cleanup(st, request_id);
  // The payload is written into both the returned plan and the stored reservation, so later
  // rereads through remaining_cleanup_plan still include it.
  if (plan.ok() && payload && !plan->payload_operation_id) {
    plan->payload_operation_id = payload;
    s->reservation->plan.payload_operation_id = payload;
  }
  return plan;
}

CaptureResult<ReleaseOutcome> cancel_capture_session(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                                     const Uuid& request_id) {
  CleanupPlan plan;
  {
    auto locked = coordinator.lock();
    if (!locked.ok()) return Err{std::move(locked).error()};
    auto reserved = reserve_cancel_cleanup(**locked, request_id);
    if (!reserved.ok()) {
      // A parked worker is not an error to the caller: it gets a pending outcome carrying the
      // session's lease.
      if (reserved.error().kind() == E::Kind::PendingWorkerInProgress)
        return ReleaseOutcome::pending(lease_of(*(*locked)->session));
      return Err{std::move(reserved).error()};
    }
    plan = std::move(reserved).value();
  }
  auto result = run_capture_cleanup(app, coordinator, plan, "capture-cancel");
  // Only markup sessions get a background retry. The caller still receives the failed result.
  if (!result.ok() && plan.action == CaptureAction::Markup) schedule_cleanup_retry(app, plan, "capture-cancel");
  return result;
}

CaptureResult<ReleaseOutcome> acknowledge_legacy_consumer(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                                          const std::string& caller_label,
                                                          const LegacyCaptureContinuation& cont, DeliveryOutcome outcome) {
  // Only the caller label "main" may acknowledge.
  if (caller_label != "main") return Err{E::unauthorized_legacy_caller(caller_label)};
  CleanupPlan plan;
  {
    auto locked = coordinator.lock();
    if (!locked.ok()) return Err{std::move(locked).error()};
    auto& s = (*locked)->session;
    if (!s || s->request_id != cont.request_id) return Err{E::stale_request(cont.request_id)};
    if (s->session_id != cont.session_id) return Err{E::stale_session(cont.session_id)};
    LegacyOutcomeTerminal terminal{cont.action, cont.request_id, cont.session_id, outcome};
    if (s->reservation) {
      const auto* recorded = std::get_if<LegacyOutcomeTerminal>(&s->reservation->terminal);
      // Only an identical earlier acknowledgement resumes; any difference in action, ids or
      // outcome conflicts.
      if (!recorded || !(*recorded == terminal)) return Err{E::conflicting_terminal()};
      plan = remaining_cleanup_plan(*s->reservation);
    } else {
      if (s->action == CaptureAction::Markup) return Err{E::markup_not_representable()};
      if (s->action != to_capture_action(cont.action)) return Err{E::legacy_action_mismatch(s->action, cont.action)};
      if (!legacy_terminal_allowed(cont.action, outcome, s->phase))
        return Err{E::legacy_terminal_not_allowed(cont.action, outcome, s->phase)};
      plan = record_terminal_and_reserve_cleanup(*s, terminal);
    }
  }
  // Unlike the cancel path, this runs the release directly, without the running-cleanups guard,
  // the trace or a retry.
  return cleanup_owned_capture_resources(app, coordinator, plan);
}

}  // namespace qv::capture
