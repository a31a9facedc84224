/*
 * Cancels a GIF recording. It commits any finished worker outcome, sets both the cancel and stop
 * flags, asks the registry to stop a live worker, and polls once, without waiting, for the worker
 * to end. Only when no worker or start reservation remains does it drop the frames and result and
 * return the recorder to idle. A cancel that is still pending leaves the worker parked with the
 * coordinator.
 */
#include "capture/worker/capture_worker_wait.h"
#include "recording/gif/gif_recording.h"

namespace qv::recording {
namespace {

Status cancel_and_reset(const GifServices& services, GifRecorderInner& r) {
  auto& registry = *services.registry;
  if (auto s = commit_gif_worker_outcome(r, registry); !s.ok()) return s;
  std::optional<WorkerSnapshot> noted;
  {
    auto guard = r.mutex.lock();
    r.cancel_flag->store(true);
    r.stop_flag->store(true);
    // The worker's identity is copied under the lock, so the registry calls below run without
    // holding the recorder mutex.
    if (r.worker) noted = WorkerSnapshot{r.worker->is_render, r.worker->worker_id, r.worker->registry_handle};
  }
  if (noted) {
    const std::string id = noted->worker_id.str();
    if (auto stop = registry.request_capture_worker_stop(noted->worker_id); !stop) return Err_text(stop.error().text());
    // A worker installed before its registry handle was attached cannot be waited on yet, so the
    // cancel reports itself as pending.
    if (!noted->registry_handle) return Err_text("GIF worker startup is still pending (" + id + ")");
    // A zero duration makes this a single check, not a wait.
    auto waited = capture::wait_for_capture_worker(*noted->registry_handle, Clock::Duration::zero(), *services.clock);
    if (waited.kind == capture::CaptureWorkerWait::Kind::TimedOut && !waited.ended)
      return Err_text("GIF cancellation is waiting for worker termination (" + id + ")");
    // Committing again clears the record of a worker that has just ended, so the busy check below
    // can pass.
    if (auto s = commit_gif_worker_outcome(r, registry); !s.ok()) return s;
  }
  auto guard = r.mutex.lock();
  if (r.worker || r.start_reservation != GifPendingStart::None) return Err_text("GIF cancellation is still pending");
  r.drop_frames();
  r.encode_result.reset();
  r.result_claimed = true;
  r.status = RecordingStatus::idle();
  r.clear_flags();
  return {};
}

}  // namespace

Status cancel_gif_recording(const GifServices& services, GifRecorderInner& r, capture::CaptureCoordinator& coordinator,
                            const capture::LegacyCaptureContinuation& cont) {
  {
    auto guard = r.mutex.lock();
    if (auto s = check_gif_continuation(r, cont); !s.ok()) return s;
  }
  Status result = cancel_and_reset(services, r);
  // When a worker is still recorded and the cancel failed, the worker is parked with the
  // coordinator. With no worker left, any pending one the session holds is settled instead.
  if (auto snapshot = gif_worker_snapshot(r)) {
    if (!result.ok()) {
      auto parked = services.mark_pending(coordinator, cont, snapshot->worker_id, 0);
      if (!parked.ok()) return Err_text(parked.error().text());
    }
  } else if (auto settled = settle_gif_pending_worker_when_idle(r, coordinator, cont); !settled.ok()) {
    return Err_text(settled.error().text());
  }
  // A successful parking does not turn a pending cancel into success; the cancel's own status is
  // returned.
  return result;
}

}  // namespace qv::recording
