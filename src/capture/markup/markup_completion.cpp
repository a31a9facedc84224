/*
 * Holds the coordinator-side checks of a quick-markup completion; both functions take
 * CoordinatorState from a coordinator their callers have locked. commit_markup_completion answers
 * a repeat of the recorded completion with the steps still open and refuses any other recorded
 * terminal. Otherwise it checks readiness, phase, operation, kind and the installed PNG before
 * recording the terminal and reserving its cleanup. mark_delivery_ended only flags the named open
 * finalization and reports nothing on refusal.
 */
#include "capture/markup/markup_completion.h"

#include "capture/cleanup/cleanup_plan.h"

namespace qv::capture {

using E = CaptureCoordinatorError;

CaptureResult<CleanupPlan> commit_markup_completion(CoordinatorState& state, const Uuid& session_id,
                                                    const Uuid& operation_id, MarkupCompletionKind kind,
                                                    const std::string& caller_label) {
  if (auto ok = authorize_session_window(state, session_id, caller_label); !ok.ok()) return Err{ok.error()};
  auto found = session_by_id(state, session_id);
  if (!found.ok()) return Err{found.error()};
  CaptureSession& s = **found;
  if (s.reservation) {
    const auto* done = std::get_if<MarkupCompletionTerminal>(&s.reservation->terminal);
    // The whole terminal must match, so another operation or kind answers conflicting_terminal.
    if (done && *done == MarkupCompletionTerminal{session_id, operation_id, kind})
      return remaining_cleanup_plan(*s.reservation);
    return Err{E::conflicting_terminal()};
  }
  if (!s.quick_markup) return Err{E::session_not_ready(session_id)};
  // PendingIndeterminate, which the copy's claim accepts, is refused here.
  if (s.phase != CapturePhase::Finalizing) return Err{E::finalization_not_active(session_id)};
  const auto& fin = s.quick_markup->finalization;
  if (!fin) return Err{E::finalization_not_active(session_id)};
  if (fin->operation_id != operation_id) return Err{E::finalization_operation_mismatch(fin->operation_id, operation_id)};
  if (fin->kind != kind) return Err{E::finalization_kind_mismatch(fin->kind, kind)};
  if (!s.quick_markup->finalized_pngs.count(operation_id)) return Err{E::finalized_png_not_ready(operation_id)};
  return record_terminal_and_reserve_cleanup(s, MarkupCompletionTerminal{session_id, operation_id, kind});
}

void mark_delivery_ended(CoordinatorState& state, const Uuid& session_id, const Uuid& operation_id,
                         const std::string& caller_label) {
  if (!authorize_session_window(state, session_id, caller_label).ok()) return;
  auto& s = state.session;
  // A recorded terminal or a replaced session leaves the flag untouched.
  if (!s || s->session_id != session_id || s->reservation || !s->quick_markup) return;
  auto& fin = s->quick_markup->finalization;
  if (fin && fin->operation_id == operation_id) fin->delivery_ended = true;
}

}  // namespace qv::capture
