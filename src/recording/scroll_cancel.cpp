/*
 * Cancels a scrolling capture. It first raises the cancel and stop flags and asks the registry to
 * stop the recorded worker. It then checks once, without waiting, whether that worker has ended.
 * Only after that does it delete any result file and return the state to idle. The public entry
 * checks the continuation under the lock before any of this; afterwards it parks a still-recorded
 * worker with the coordinator when the reset failed, or settles a pending worker when none is
 * recorded.
 */
#include "recording/scroll_capture.h"

#include "capture/worker/capture_worker_wait.h"

namespace qv::recording {
namespace {

// commit_scroll_worker_outcome runs both before and after the stop request, and a failing status
// from either call ends the cancel with that status.
Status cancel_and_reset(const ScrollServices& services, ScrollCaptureInner& state) {
  auto& registry = *services.registry;
  if (auto s = commit_scroll_worker_outcome(state, registry); !s.ok()) return s;
  std::optional<WorkerSnapshot> noted;
  {
    auto guard = state.mutex.lock();
    state.cancel_flag->store(true);
    state.stop_flag->store(true);
    // The worker is copied under the lock, so the registry calls below run without holding the
    // state mutex.
    if (state.worker) noted = WorkerSnapshot{state.worker->is_render, state.worker->worker_id, state.worker->registry_handle};
  }
  if (noted) {
    const std::string id = noted->worker_id.str();
    if (auto stop = registry.request_capture_worker_stop(noted->worker_id); !stop) return Err_text(stop.error().text());
    // A worker with no registry handle has not finished starting, so the cancel reports it as
    // pending instead of polling it.
    if (!noted->registry_handle) return Err_text("Scroll worker startup is still pending (" + id + ")");
    // A zero limit makes this a single poll rather than a wait; only a timeout on a worker that
    // has not ended is reported.
    auto waited = capture::wait_for_capture_worker(*noted->registry_handle, Clock::Duration::zero(), *services.clock);
    if (waited.kind == capture::CaptureWorkerWait::Kind::TimedOut && !waited.ended)
      return Err_text("Scroll cancellation is waiting for worker termination (" + id + ")");
    if (auto s = commit_scroll_worker_outcome(state, registry); !s.ok()) return s;
  }
  auto guard = state.mutex.lock();
  // A worker still recorded, or a start still pending, means the cancel is not finished yet, so no
  // file is deleted in that case.
  if (state.worker || state.pending_start != PendingStart::None) return Err_text("Scroll cancellation is still pending");
  if (state.temp_path) delete_result_file(*state.temp_path);
  state.temp_path.reset();
  state.stitch_outcome.reset();
  state.result_claimed = true;
  state.drop_frames(ScrollCaptureStatus::idle());
  return {};
}

}  // namespace

Status cancel_scroll_capture(const ScrollServices& services, ScrollCaptureInner& state,
                             capture::CaptureCoordinator& coordinator, const capture::LegacyCaptureContinuation& cont) {
  {
    auto guard = state.mutex.lock();
    if (auto s = check_scroll_continuation(state, cont); !s.ok()) return s;
  }
  Status result = cancel_and_reset(services, state);
  // When a worker record remains and the reset failed, the worker is parked as pending; the
  // failing status is still returned below.
  if (auto snapshot = worker_record_snapshot(state)) {
    if (!result.ok()) {
      auto parked = services.mark_pending(coordinator, cont, snapshot->worker_id, 0);
      if (!parked.ok()) return Err_text(parked.error().text());
    }
  } else if (auto settled = settle_pending_worker_when_idle(state, coordinator, cont); !settled.ok()) {
    return Err_text(settled.error().text());
  }
  return result;
}

}  // namespace qv::recording
