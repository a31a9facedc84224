/*
 * Admits a new capture request. acquire_capture first tries to finish any cleanup left reserved by
 * an earlier session. It then tries to settle a parked pending worker whose end the worker
 * registry can prove. Only after that does it, under the coordinator lock, create a Delayed
 * session (recording the foreground window for Markup) or report the session already present. The
 * reconcile steps drop the lock between reading state, querying workers and retrying, so each step
 * reads the state again and checks that it still refers to the same session.
 */
#include "capture/cleanup/acquire.h"

#include "capture/cleanup/cleanup_context.h"
#include "capture/cleanup/cleanup_plan.h"
#include "capture/cleanup/cleanup_runs.h"
#include "capture/session/worker_binding.h"
#include "platform/focus.h"

namespace qv::capture {
namespace {

using E = CaptureCoordinatorError;
using P = CapturePhase;

// A snapshot of a parked pending worker, copied out under the lock so the worker registry can be
// queried without holding it.
struct PendingDescriptor {
  uint8_t flag;
  CaptureAction action;
  Uuid request_id;
  Uuid session_id;
  Uuid worker_id;
};

// True for a session parked in PendingIndeterminate that has a pending worker but no cleanup
// reservation recorded yet.
bool parked_without_terminal(const std::optional<CaptureSession>& s) {
  return s && s->phase == P::PendingIndeterminate && !s->reservation && s->pending_worker;
}

CaptureResult<ReleaseOutcome> bounded_retry(const shell::AppPtr& app, CaptureCoordinator& c, const CleanupPlan& plan) {
  return run_bounded_cleanup_retry(app, c, plan, kCleanupRetryDelay, kCleanupRetryAttempts);
}

// Empty when the context has no focus provider or no window is in the foreground.
std::optional<std::string> foreground_focus_text(const CaptureCleanupContext& ctx) {
  if (!ctx.focus) return std::nullopt;
  auto handle = ctx.focus->foreground_window();
  if (!handle) return std::nullopt;
  return platform::format_focus_handle(*handle);
}

// Under one lock: the plan of a recorded pending-worker end, or records it.
CaptureResult<std::optional<CleanupPlan>> settle_pending_worker_for_acquire(CaptureCoordinator& c,
                                                                          const PendingDescriptor& d) {
  auto locked = c.lock();
  if (!locked.ok()) return Err{std::move(locked).error()};
  auto& st = **locked;
  // If a pending-worker terminal was recorded in the meantime, its plan is reused only when the
  // request, session, worker session, action and worker all match. Otherwise the result is empty
  // and there is nothing for this caller to retry.
  if (auto plan = pending_worker_cleanup_plan(st)) {
    if (plan->request_id == d.request_id && plan->session_id == d.session_id &&
        plan->worker_session_id == d.session_id && plan->action == d.action && plan->worker_id == d.worker_id)
      return std::optional<CleanupPlan>(*plan);
    return std::optional<CleanupPlan>();
  }
  auto& s = st.session;
  // The terminal is recorded only if the session is still the same parked one; any change since
  // the snapshot yields an empty result.
  if (parked_without_terminal(s) && s->pending_worker->action == d.action &&
      s->pending_worker->worker_id == d.worker_id && s->request_id == d.request_id && s->session_id == d.session_id)
    return std::optional<CleanupPlan>(record_terminal_and_reserve_cleanup(
        *s, PendingWorkerEndedTerminal{d.request_id, d.worker_id, d.action, d.flag}));
  return std::optional<CleanupPlan>();
}

}  // namespace

// Acquired and ExistingSession carry the full lease. CaptureBusy exposes only the action, the
// phase and the window label, which is null when absent.
Json to_json(const AcquireOutcome& o) {
  Json j = Json::object();
  switch (o.status) {
    case AcquireOutcome::Status::Acquired:
    case AcquireOutcome::Status::ExistingSession:
      j["status"] = o.status == AcquireOutcome::Status::Acquired ? "acquired" : "existingSession";
      j["lease"] = to_json(o.lease);
      break;
    case AcquireOutcome::Status::CaptureBusy:
      j["status"] = "captureBusy";
      j["action"] = to_json(o.lease.action);
      j["phase"] = to_json(o.lease.phase);
      j["windowLabel"] = o.lease.active_window_label ? Json(*o.lease.active_window_label) : Json(nullptr);
      break;
  }
  return j;
}

std::optional<CleanupPlan> pending_worker_cleanup_plan(CoordinatorState& st) {
  auto& s = st.session;
  // Only a PendingIndeterminate session whose reservation is a PendingWorkerEndedTerminal yields a
  // plan; any other reservation kind yields nullopt.
  if (!s || s->phase != P::PendingIndeterminate || !s->reservation) return std::nullopt;
  if (!std::holds_alternative<PendingWorkerEndedTerminal>(s->reservation->terminal)) return std::nullopt;
  return remaining_cleanup_plan(*s->reservation);
}

CaptureResult<bool> reconcile_pending_cleanup(const shell::AppPtr& app, CaptureCoordinator& c) {
  auto ctx = cleanup_context(*app);
  auto current_plan = [&]() -> CaptureResult<std::optional<CleanupPlan>> {
    auto locked = c.lock();
    if (!locked.ok()) return Err{std::move(locked).error()};
    auto& s = (*locked)->session;
    if (s && s->reservation) return std::optional<CleanupPlan>(remaining_cleanup_plan(*s->reservation));
    return std::optional<CleanupPlan>();
  };
  auto first = current_plan();
  if (!first.ok()) return Err{std::move(first).error()};
  // With no reservation there is nothing to reconcile, and acquisition may proceed.
  if (!*first) return true;
  const Uuid cleanup_id = (*first)->cleanup_id;
  trace(*ctx, "capture.cleanup.acquire_reconcile_started",
        "action=" + std::string(text_name((*first)->action)) + " cleanup_id=" + cleanup_id.str() +
            " max_attempts=" + std::to_string(kCleanupRetryAttempts));
  auto finished = [&](const char* result) {
    trace(*ctx, "capture.cleanup.acquire_reconcile_finished",
          "cleanup_id=" + cleanup_id.str() + " result=" + result);
  };
  // The plan is read again under a fresh lock, and the retry uses this second reading.
  auto again = current_plan();
  if (!again.ok()) {
    finished("error");
    return Err{std::move(again).error()};
  }
  if (!*again) {
    finished("retained");
    return true;
  }
  auto result = bounded_retry(app, c, **again);
  if (result.ok()) {
    finished("released");
    return true;
  }
  auto kind = result.error().kind();
  // Incomplete or failed cleanup steps keep the reservation and still return true, so acquire
  // continues. Any other error aborts it.
  if (kind == E::Kind::CleanupIncomplete || kind == E::Kind::CleanupStepFailed) {
    finished("retained");
    return true;
  }
  finished("error");
  return Err{std::move(result).error()};
}

CaptureResult<bool> reconcile_pending_worker(const shell::AppPtr& app, CaptureCoordinator& c) {
  auto ctx = cleanup_context(*app);
  CaptureAction action;
  Uuid worker_id;
  {
    auto locked = c.lock();
    if (!locked.ok()) return Err{std::move(locked).error()};
    auto& s = (*locked)->session;
    // Nothing to do unless a parked session names a non-nil worker.
    if (!parked_without_terminal(s) || s->pending_worker->worker_id.is_nil()) return true;
    action = s->pending_worker->action;
    worker_id = s->pending_worker->worker_id;
  }
  const std::string head = "action=" + std::string(text_name(action)) + " worker_id=" + worker_id.str();
  trace(*ctx, "capture.pending_worker.reconcile_started", head + " result=checking");
  auto finish = [&](const char* result) {
    trace(*ctx, "capture.pending_worker.reconcile_finished", head + " result=" + result);
  };
  auto retry_answer = [&](const CaptureResult<ReleaseOutcome>& r) -> CaptureResult<bool> {
    if (!r.ok()) {
      finish("error");
      return Err{r.error()};
    }
    // A retry that did not release is reported as terminal_not_ready but still succeeds.
    finish(r->is_released() ? "released" : "terminal_not_ready");
    return true;
  };

  std::optional<CleanupPlan> recorded;
  {
    auto locked = c.lock();
    if (!locked.ok()) {
      finish("error");
      return Err{std::move(locked).error()};
    }
    recorded = pending_worker_cleanup_plan(**locked);
  }
  // A terminal already recorded goes straight to the bounded retry.
  if (recorded) return retry_answer(bounded_retry(app, c, *recorded));

  std::optional<PendingDescriptor> d;
  {
    auto locked = c.lock();
    if (!locked.ok()) {
      finish("error");
      return Err{std::move(locked).error()};
    }
    auto& s = (*locked)->session;
    if (parked_without_terminal(s))
      d = PendingDescriptor{s->pending_worker->flag, s->pending_worker->action, s->request_id, s->session_id,
                            s->pending_worker->worker_id};
  }
  if (!d) {
    finish("terminal_not_ready");
    return true;
  }
  // The status lookup runs without the lock. A missing record means the worker's end is not
  // proven, so the session stays parked.
  auto record = c.workers().status(d->worker_id);
  if (!record) {
    finish("terminal_not_ready");
    return true;
  }
  // A record that exists but names a different worker, action, request or session is an internal
  // error.
  if (!record_proves_worker_end(*record, d->worker_id, d->action, d->request_id, d->session_id)) {
    finish("error");
    return Err{E::internal("retained pending worker " + d->worker_id.str() + " terminal ownership did not match")};
  }
  auto settled = settle_pending_worker_for_acquire(c, *d);
  if (!settled.ok()) {
    finish("error");
    return Err{std::move(settled).error()};
  }
  // An empty settle means the session changed or a non-matching terminal was recorded, so this
  // caller has nothing left to release.
  if (!*settled) {
    finish("released");
    return true;
  }
  return retry_answer(bounded_retry(app, c, **settled));
}

CaptureResult<CaptureLease> record_previous_focus(CoordinatorState& st, const CaptureContinuation& cont,
                                                  const std::optional<std::string>& focus) {
  // Requires a Markup session in Delayed or Capturing, with no reservation and no quick markup.
  // Surrounding Unicode space is trimmed, and all-space focus text is stored as nothing. The first
  // call sets the value, and later calls must pass the same value, so " abc " followed by "abc" is
  // accepted. A stored empty value counts as unset and can still be replaced.
  auto found = markup_session_for(st, cont);
  if (!found.ok()) return Err{std::move(found).error()};
  CaptureSession* s = found.value();
  if (s->reservation) return Err{E::conflicting_terminal()};
  if ((s->phase != P::Delayed && s->phase != P::Capturing) || s->quick_markup)
    return Err{E::invalid_transition(s->phase, P::Capturing)};
  std::optional<std::string> text;
  if (focus) {
    auto trimmed = trim_unicode_space(*focus);
    if (!trimmed.empty()) text = std::string(trimmed);
  }
  if (!s->previous_focus)
    s->previous_focus = text;
  else if (s->previous_focus != text)
    return Err{E::internal("Quick Markup previous focus is immutable")};
  return lease_of(*s);
}

CaptureResult<AcquireOutcome> acquire_capture(const shell::AppPtr& app, CaptureCoordinator& c, const Uuid& request_id,
                                              CaptureAction action) {
  // Both reconcile steps take and drop the lock themselves before admission locks it; an error
  // from either aborts the acquire.
  if (auto r = reconcile_pending_cleanup(app, c); !r.ok()) return Err{std::move(r).error()};
  if (auto r = reconcile_pending_worker(app, c); !r.ok()) return Err{std::move(r).error()};
  std::optional<std::string> focus;
  // The foreground window is read before the coordinator lock is taken.
  if (action == CaptureAction::Markup) focus = foreground_focus_text(*cleanup_context(*app));

  auto locked = c.lock();
  if (!locked.ok()) return Err{std::move(locked).error()};
  auto& st = **locked;
  if (!st.session) {
    CaptureSession s;
    s.request_id = request_id;
    s.session_id = Uuid::random();
    s.action = action;
    s.phase = P::Delayed;
    st.session = s;
    if (action == CaptureAction::Markup) {
      // The continuation names the new session, so markup_session_for finds it in st.
      auto lease = record_previous_focus(st, {s.request_id, s.session_id, action}, focus);
      if (!lease.ok()) return Err{std::move(lease).error()};
      return AcquireOutcome{AcquireOutcome::Status::Acquired, *lease};
    }
    return AcquireOutcome{AcquireOutcome::Status::Acquired, lease_of(*st.session)};
  }
  // Only the action is compared, not the request id. The same action returns the existing lease; a
  // different action reports CaptureBusy.
  auto status = st.session->action == action ? AcquireOutcome::Status::ExistingSession
                                             : AcquireOutcome::Status::CaptureBusy;
  return AcquireOutcome{status, lease_of(*st.session)};
}

}  // namespace qv::capture
