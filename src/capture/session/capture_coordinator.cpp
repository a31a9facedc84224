/*
 * Serializes every capture command on the coordinator's single mutex and checks each request
 * against the one optional session that mutex guards. lock() returns a Locked guard, or a
 * lock_poisoned error. Each command takes the guard, runs checks such as lease_for_continuation,
 * authorize_session_window or transition_allowed against the CoordinatorState, and then either
 * changes the session or copies a CaptureLease or view out of it. The guard is released when the
 * Locked value goes out of scope, so commands hand back copies rather than references into the
 * state.
 */
#include "capture/session/capture_coordinator.h"

namespace qv::capture {

using E = CaptureCoordinatorError;

CaptureCoordinator::CaptureCoordinator(std::shared_ptr<WorkerLedger> workers, Clock& clock)
    : workers_(std::move(workers)), clock_(clock) {}

CaptureResult<CaptureCoordinator::Locked> CaptureCoordinator::lock() {
  auto guard = mutex_.lock();
  // A poisoned guard is dropped here with the error, so once a holder has failed, every later
  // lock() call fails the same way.
  if (guard.was_poisoned()) return Err{E::lock_poisoned()};
  return Locked(std::move(guard), &state_);
}

void CaptureCoordinator::poison_for_test() {
  try {
    // The int thrown while this guard is alive unwinds through the guard's destructor, and that is
    // what poisons the mutex; the catch only keeps the exception from escaping.
    auto guard = mutex_.lock();
    throw 0;
  } catch (int) {
  }
}

CaptureResult<CaptureLease> lease_for_continuation(CoordinatorState& state, const CaptureContinuation& c) {
  auto& s = state.session;
  // A missing session and a different request both report StaleRequest with the continuation's
  // request id, and the checks run in this order, so a wrong session id is reported only once the
  // request matches.
  if (!s || s->request_id != c.request_id) return Err{E::stale_request(c.request_id)};
  if (s->session_id != c.session_id) return Err{E::stale_session(c.session_id)};
  if (s->action != c.action) return Err{E::invalid_action(s->action)};
  // A session that already holds a cleanup reservation has a recorded end, so no continuation can
  // lease it.
  if (s->reservation) return Err{E::conflicting_terminal()};
  return lease_of(*s);
}

Result<CaptureLease> continuation_lease(CaptureCoordinator& coordinator, const CaptureContinuation& c) {
  auto locked = coordinator.lock();
  // Both errors are flattened to text, so a caller can tell which check failed only from the
  // message.
  if (!locked.ok()) return Err{locked.error().text()};
  auto lease = lease_for_continuation(**locked, c);
  if (!lease.ok()) return Err{lease.error().text()};
  return lease.value();
}

CaptureResult<bool> authorize_session_window(CoordinatorState& state, const Uuid& session_id,
                                             const std::string& caller_label) {
  auto& s = state.session;
  if (!s || s->session_id != session_id) return Err{E::stale_session(session_id)};
  if (!s->quick_markup) return Err{E::session_not_ready(session_id)};
  const auto& owner = s->quick_markup->window_label;
  // A session whose window_label is empty authorizes no caller at all, whatever label the caller
  // passes.
  if (owner && *owner == caller_label) return true;
  return Err{E::unauthorized_window(owner, caller_label)};
}

CaptureResult<CaptureSession*> session_by_id(CoordinatorState& state, const Uuid& session_id) {
  if (!state.session || state.session->session_id != session_id) return Err{E::stale_session(session_id)};
  // The pointer refers into the coordinator's state and stays meaningful only while the caller
  // holds the lock that produced state.
  return &*state.session;
}

CaptureResult<std::optional<CaptureLease>> capture_status(CaptureCoordinator& coordinator) {
  auto locked = coordinator.lock();
  if (!locked.ok()) return Err{std::move(locked).error()};
  auto& s = (*locked)->session;
  // No session is not an error here; it yields an empty optional.
  if (!s) return std::optional<CaptureLease>{};
  return std::optional<CaptureLease>(lease_of(*s));
}

bool transition_allowed(CaptureAction action, CapturePhase from, CapturePhase next) {
  // Only screen, gif and scroll (action indices 0, 7, 8) may go back from
  // selecting to capturing.
  constexpr unsigned kReselectActions = 0b110000001;
  switch (from) {
    case CapturePhase::Delayed: return next == CapturePhase::Capturing;
    case CapturePhase::Capturing: return next == CapturePhase::Selecting;
    case CapturePhase::Selecting:
      // For Region (index 1), 0b110000001 >> 1 is 0b11000000, whose low bit is 0, so a Region
      // session cannot go back from Selecting to Capturing.
      return next == CapturePhase::Capturing && ((kReselectActions >> static_cast<unsigned>(action)) & 1u);
    default: return false;
  }
}

CaptureResult<CaptureLease> transition_capture(CaptureCoordinator& coordinator, const Uuid& request_id,
                                               CapturePhase next) {
  auto locked = coordinator.lock();
  if (!locked.ok()) return Err{std::move(locked).error()};
  auto& s = (*locked)->session;
  if (!s || s->request_id != request_id) return Err{E::stale_request(request_id)};
  // The reservation is checked before the transition table, so a reserved session reports
  // ConflictingTerminal even for a move that would otherwise be invalid.
  if (s->reservation) return Err{E::conflicting_terminal()};
  if (!transition_allowed(s->action, s->phase, next)) return Err{E::invalid_transition(s->phase, next)};
  s->phase = next;
  return lease_of(*s);
}

CaptureResult<QuickMarkupSessionView> capture_session_view(CaptureCoordinator& coordinator, const Uuid& session_id,
                                                           const std::string& caller_label) {
  QuickMarkupSessionView view;
  {
    auto locked = coordinator.lock();
    if (!locked.ok()) return Err{std::move(locked).error()};
    auto ok = authorize_session_window(**locked, session_id, caller_label);
    if (!ok.ok()) return Err{std::move(ok).error()};
    // authorize_session_window has already confirmed that the session has this id and has
    // quick_markup, so these dereferences depend on that call coming first.
    const auto& qm = *(*locked)->session->quick_markup;
    view.png = qm.source_png;
    view.source_bounds = qm.source_bounds;
    view.crop = qm.crop;
    view.active_window_label = qm.window_label;
  }
  view.session_id = session_id;
  return view;
}

}  // namespace qv::capture
