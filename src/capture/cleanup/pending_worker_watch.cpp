/*
 * Deals with capture workers whose termination could not be settled at once. The defer functions
 * try to settle first; on failure they park the worker on its session and start a background
 * watch. The watch polls the worker registry for a terminal record and checks that it belongs to
 * the continuation. Under the lock it then records a PendingWorkerEndedTerminal, or picks up one
 * already recorded, and runs the bounded clean-up retry after the lock is released.
 * pending_worker_watches allows only one watch per worker id.
 */
#include "capture/cleanup/pending_worker_watch.h"

#include "capture/cleanup/cleanup_context.h"
#include "capture/cleanup/cleanup_plan.h"
#include "capture/cleanup/cleanup_runs.h"
#include "capture/cleanup/id_sets.h"
#include "capture/session/worker_binding.h"

namespace qv::capture {
namespace {

using E = CaptureCoordinatorError;
using P = CapturePhase;

void start_watch(const shell::AppPtr& app, const Uuid& worker_id, const CaptureContinuation& cont, bool markup) {
  std::shared_ptr<IdSet::Entry> entry = pending_worker_watches().insert(worker_id);
  // The captured entry keeps the worker id claimed until the task ends, however it ends.
  if (!entry) return;  // this worker is already watched
  app->runtime().spawn_blocking([app, worker_id, cont, markup, entry] { watch_pending_worker(app, worker_id, cont, markup); });
}

CaptureResult<CleanupPlan> reconcile_markup_pending_worker(CoordinatorState& st, const Uuid& worker_id,
                                                           const CaptureContinuation& cont) {
  auto found = markup_session_for(st, cont);
  if (!found.ok()) return Err{std::move(found).error()};
  CaptureSession* s = found.value();
  if (s->reservation) {
    // A repeat for the same request and worker with a set flag resumes the open steps; any other
    // recorded terminal conflicts.
    const auto* ended = std::get_if<PendingWorkerEndedTerminal>(&s->reservation->terminal);
    if (ended && ended->request_id == cont.request_id && ended->worker_id == worker_id &&
        ended->action == CaptureAction::Markup && ended->worker_flag)
      return remaining_cleanup_plan(*s->reservation);
    return Err{E::conflicting_terminal()};
  }
  // Only a parked session can have its worker's end reconciled.
  if (s->phase != P::PendingIndeterminate) return Err{E::invalid_transition(s->phase, P::Cancelled)};
  if (!s->pending_worker) return Err{E::pending_worker_mismatch(Uuid(), worker_id)};
  if (s->pending_worker->action != CaptureAction::Markup || s->pending_worker->worker_id != worker_id)
    return Err{E::pending_worker_mismatch(s->pending_worker->worker_id, worker_id)};
  // The markup terminal always carries flag 1.
  return record_terminal_and_reserve_cleanup(*s, PendingWorkerEndedTerminal{cont.request_id, worker_id,
                                                                             CaptureAction::Markup, 1});
}

}  // namespace

CaptureResult<CleanupPlan> reconcile_legacy_pending_worker(CoordinatorState& st, const Uuid& worker_id) {
  auto& s = st.session;
  if (!s) return Err{E::pending_worker_mismatch(Uuid(), worker_id)};
  // The phase is checked before the reservation. Recording a pending-worker end leaves the phase
  // at PendingIndeterminate, so a repeated call still reaches the reservation branch.
  if (s->phase != P::PendingIndeterminate) return Err{E::invalid_transition(s->phase, P::Cancelled)};
  if (s->reservation) {
    const auto* ended = std::get_if<PendingWorkerEndedTerminal>(&s->reservation->terminal);
    if (ended && ended->worker_id == worker_id) return remaining_cleanup_plan(*s->reservation);
    return Err{E::conflicting_terminal()};
  }
  if (!s->pending_worker) return Err{E::pending_worker_mismatch(Uuid(), worker_id)};
  if (s->pending_worker->worker_id != worker_id)
    return Err{E::pending_worker_mismatch(s->pending_worker->worker_id, worker_id)};
  // The binding is copied so its action and flag feed the terminal; the recording call clears
  // pending_worker.
  auto bound = *s->pending_worker;
  return record_terminal_and_reserve_cleanup(
      *s, PendingWorkerEndedTerminal{s->request_id, worker_id, bound.action, bound.flag});
}

CaptureResult<bool> mark_legacy_worker_pending(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                               const LegacyCaptureContinuation& cont, const Uuid& worker_id,
                                               uint8_t flag) {
  // A parking failure is returned without starting any watch.
  auto parked = park_legacy_worker(coordinator, cont, worker_id, flag);
  if (!parked.ok()) return parked;
  start_watch(app, worker_id, cont.as_capture(), false);
  return true;
}

CaptureResult<bool> mark_markup_worker_pending(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                               const CaptureContinuation& cont, const Uuid& worker_id) {
  auto parked = park_markup_worker(coordinator, cont, worker_id);
  if (!parked.ok()) return parked;
  start_watch(app, worker_id, cont, true);
  return true;
}

Status defer_legacy_worker_termination(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                       const LegacyCaptureContinuation& cont, const std::string& label,
                                       const Uuid& worker_id) {
  // Settling is tried first, and success returns an empty Status.
  auto settled = settle_capture_worker_terminal(coordinator, cont, worker_id);
  if (settled.ok()) return {};
  auto parked = mark_legacy_worker_pending(app, coordinator, cont, worker_id, 1);
  // Even after a successful park the caller receives an error naming the pending worker and the
  // settle failure, so the termination is not reported as complete.
  if (!parked.ok()) return Err{parked.error().text()};
  return Err{label + " worker termination is pending (" + worker_id.str() + "): " + settled.error().text()};
}

Status defer_markup_worker_termination(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                       const CaptureContinuation& cont, const std::string& label,
                                       const Uuid& worker_id) {
  auto settled = settle_markup_worker_terminal(coordinator, cont, worker_id);
  if (settled.ok()) return {};
  auto parked = mark_markup_worker_pending(app, coordinator, cont, worker_id);
  if (!parked.ok()) return Err{parked.error().text()};
  return Err{label + " worker termination is pending (" + worker_id.str() + "): " + settled.error().text()};
}

void watch_pending_worker(const shell::AppPtr& app, const Uuid& worker_id, const CaptureContinuation& cont,
                          bool markup) {
  auto ctx = cleanup_context(*app);
  auto coordinator = app->state<CaptureCoordinator>();
  if (!coordinator) return;
  const std::string kind = markup ? "markup" : "legacy";
  const std::string head = "kind=" + kind + " worker_id=" + worker_id.str();
  trace(*ctx, "capture.pending_worker.watch_started", head + " max_polls=" + std::to_string(kPendingWatchPolls));

  std::optional<WorkerTerminalRecord> record;
  // Up to kPendingWatchPolls polls with 5 ms between them. There is no sleep after the last poll,
  // so n polls wait at most n-1 times.
  for (int poll = 1; poll <= kPendingWatchPolls; ++poll) {
    record = coordinator->workers().status(worker_id);
    if (record || poll == kPendingWatchPolls) break;
    ctx->clock->sleep_for(std::chrono::milliseconds(5));
  }
  // No record was seen in time: the watch ends after a trace line, leaving the session as it was.
  if (!record) {
    trace(*ctx, "capture.pending_worker.watch_finished", head + " result=terminal_timeout");
    return;
  }
  // A terminal record that belongs to another continuation is left alone.
  if (!worker_terminal_matches(cont, worker_id, *record)) {
    trace(*ctx, "capture.pending_worker.watch_finished", head + " result=ownership_mismatch");
    return;
  }
  trace(*ctx, "capture.pending_worker.watch_finished", head + " result=terminal_observed");

  CleanupPlan plan;
  {
    auto locked = coordinator->lock();
    if (!locked.ok()) return;
    auto found = markup ? reconcile_markup_pending_worker(**locked, worker_id, cont)
                        : reconcile_legacy_pending_worker(**locked, worker_id);
    // A lock or reconcile failure ends the watch silently, with no clean-up trace.
    if (!found.ok()) return;
    plan = std::move(found).value();
  }
  // The clean-up and its retries run outside the lock and are reported under the origin chosen
  // below.
  auto result = run_bounded_cleanup_retry(app, *coordinator, plan, kCleanupRetryDelay, kCleanupRetryAttempts);
  const std::string origin = markup ? "pending-markup-worker" : "pending-legacy-worker";
  trace(*ctx, "capture.pending_worker.cleanup_finished", format_cleanup_report(origin, plan.cleanup_id, result));
}

}  // namespace qv::capture
