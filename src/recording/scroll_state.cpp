/*
 * Operations on the scrolling capture's state: the status as JSON, the busy test, dropping frames,
 * continuation checks, the coordinator's pending-worker helpers, applying a worker's end and the
 * cleanup stop. A finished worker's outcome is committed under the state lock by
 * commit_worker_outcome, which hands it to apply_scroll_terminal_outcome. The capture loop's end
 * decides whether frames are kept for the stitch; the stitcher's end stores the PNG or its failure
 * until it is claimed. The pending-worker helpers read a pending_worker_mismatch error as "the
 * session names no pending worker" rather than as a failure.
 */
#include "recording/scroll_state.h"

#include <unistd.h>

#include "capture/session/worker_binding.h"

namespace qv::recording {

Json to_json(const ScrollCaptureStatus& s) {
  using S = ScrollCaptureStatus::State;
  // Only Capturing reports counters, Stitching its percentage and Error its message.
  switch (s.state) {
    case S::Idle: return {{"state", "idle"}};
    case S::Capturing:
      return {{"state", "capturing"},
              {"elapsed_ms", s.elapsed_ms},
              {"frame_count", s.frame_count},
              {"unique_frames", s.unique_frames}};
    case S::Stitching: return {{"state", "stitching"}, {"progress_pct", s.progress_pct}};
    case S::Done: return {{"state", "done"}};
    case S::Error: return {{"state", "error"}, {"message", s.message}};
  }
  return {{"state", "idle"}};
}

bool ScrollCaptureInner::busy() const {
  using S = ScrollCaptureStatus::State;
  // Done and Error alone do not make the state busy; an unclaimed stitch outcome, a worker record,
  // a pending start, or a capturing or stitching status does.
  return worker.has_value() || pending_start != PendingStart::None || (!result_claimed && stitch_outcome) ||
         status.is(S::Capturing) || status.is(S::Stitching);
}

void ScrollCaptureInner::drop_frames(ScrollCaptureStatus next) {
  frames.clear();
  // shrink_to_fit gives back the frames' memory, which clear alone would keep.
  frames.shrink_to_fit();
  shared_frames.reset();
  status = std::move(next);
  clear_flags();
}

Status check_scroll_continuation(const ScrollCaptureInner& state, const capture::LegacyCaptureContinuation& cont) {
  // The check fails when no request id is held, when the ids or the session differ, or when the
  // action is not Scroll.
  if (cont.action != capture::LegacyCaptureAction::Scroll || !state.request_id ||
      *state.request_id != cont.request_id || state.session_id != cont.session_id)
    return Err_text(kScrollContinuationMismatch);
  return {};
}

Result<Uuid> require_scroll_continuation(const std::optional<Uuid>& request_id) {
  if (!request_id) return Err_text("Scroll capture has no continuation");
  return *request_id;
}

std::optional<WorkerSnapshot> worker_record_snapshot(ScrollCaptureInner& state) {
  auto guard = state.mutex.lock();
  if (!state.worker) return std::nullopt;
  // The fields are copied under the lock, so the caller can use them after it is released.
  return WorkerSnapshot{state.worker->is_render, state.worker->worker_id, state.worker->registry_handle};
}

capture::CaptureResult<bool> settle_pending_legacy_worker(capture::CaptureCoordinator& coordinator,
                                                          const capture::LegacyCaptureContinuation& cont) {
  auto pending = capture::pending_legacy_worker(coordinator, cont);
  if (!pending.ok()) {
    // A session that names no pending worker leaves nothing to settle, so the result is false
    // rather than an error.
    if (pending.error() == capture::CaptureCoordinatorError::pending_worker_mismatch(Uuid(), Uuid())) return false;
    return Err{pending.error()};
  }
  return capture::settle_capture_worker_terminal(coordinator, cont, *pending);
}

capture::CaptureResult<std::optional<Uuid>> session_pending_worker(capture::CaptureCoordinator& coordinator,
                                                                   const capture::LegacyCaptureContinuation& cont) {
  auto pending = capture::pending_legacy_worker(coordinator, cont);
  if (pending.ok()) return std::optional<Uuid>(*pending);
  if (pending.error() == capture::CaptureCoordinatorError::pending_worker_mismatch(Uuid(), Uuid()))
    return std::optional<Uuid>();
  return Err{pending.error()};
}

capture::CaptureResult<bool> bind_render_worker(capture::CaptureCoordinator& coordinator,
                                                const capture::LegacyCaptureContinuation& cont,
                                                const std::optional<Uuid>& previous, const Uuid& worker_id) {
  // With a previous worker the session's entry is replaced; without one the worker is registered
  // afresh.
  if (previous) return capture::rebind_pending_legacy_worker(coordinator, cont, *previous, worker_id);
  return capture::register_pending_legacy_worker(coordinator, cont, worker_id);
}

capture::CaptureResult<bool> settle_pending_worker_when_idle(ScrollCaptureInner& state,
                                                             capture::CaptureCoordinator& coordinator,
                                                             const capture::LegacyCaptureContinuation& cont) {
  auto guard = state.mutex.lock();
  // The lock stays held during the settlement, so a start that is rebinding cannot run in between.
  if (state.worker || state.pending_start != PendingStart::None) return false;
  return settle_pending_legacy_worker(coordinator, cont);
}

void apply_scroll_terminal_outcome(ScrollCaptureInner& state, ScrollWorkerOutcome outcome) {
  if (auto* ended = std::get_if<ScrollWorkerOutcome::LoopEnded>(&outcome.value)) {
    // A failed loop keeps its error; a cancel seen by the loop or set on the flag discards the
    // frames.
    if (!ended->result.ok()) {
      state.drop_frames(ScrollCaptureStatus::error(ended->result.error()));
    } else if (*ended->result || state.cancel_flag->load()) {
      state.drop_frames(ScrollCaptureStatus::idle());
    }
    // Otherwise the frames wait for the stitch.
    return;
  }
  // Any other outcome is the stitcher's, which no longer needs the shared frames.
  state.shared_frames.reset();
  // A cancel discards the stitch result and marks it claimed, so busy() turns false.
  if (state.cancel_flag->load()) {
    state.stitch_outcome.reset();
    state.result_claimed = true;
    state.status = ScrollCaptureStatus::idle();
    state.clear_flags();
    return;
  }
  // An unclaimed outcome keeps busy() true until the result is claimed.
  state.result_claimed = false;
  if (auto* rendered = std::get_if<ScrollWorkerOutcome::Rendered>(&outcome.value)) {
    state.status = ScrollCaptureStatus::stitching(90);
    state.stitch_outcome = std::move(rendered->bytes);
  } else {
    // Any outcome other than Rendered is read as Failed; its text becomes both the status and the
    // stored result.
    auto& failed = std::get<ScrollWorkerOutcome::Failed>(outcome.value);
    state.status = ScrollCaptureStatus::error(failed.text);
    state.stitch_outcome = Err_text(std::move(failed.text));
  }
}

constexpr CommitTexts kScrollCommitTexts{
    capture::CaptureWorkerKind::Scroll,
    "Scroll worker terminal ownership did not match the active session",
    "Scroll terminal outcome was not retained for commit",
    "Scroll stitch exited without a result",
    "Scroll capture exited without a result",
};

Status commit_scroll_worker_outcome(ScrollCaptureInner& state, capture::CaptureWorkerRegistry& registry) {
  auto guard = state.mutex.lock();
  return commit_worker_outcome(state.worker, registry, kScrollCommitTexts,
                               [&](ScrollWorkerOutcome outcome) { apply_scroll_terminal_outcome(state, std::move(outcome)); });
}

void delete_result_file(const std::string& path) { (void)::unlink(path.c_str()); }

bool stop_scroll_capture_for_cleanup(ScrollCaptureInner& state, capture::CaptureWorkerRegistry& registry) {
  std::optional<capture::CaptureWorkerId> noted;
  {
    auto guard = state.mutex.lock();
    state.stop_flag->store(true);
    state.cancel_flag->store(true);
    if (state.worker) noted = state.worker->worker_id;
  }
  // The stop is requested outside the state lock.
  if (noted) (void)registry.request_capture_worker_stop(*noted);
  (void)commit_scroll_worker_outcome(state, registry);
  auto guard = state.mutex.lock();
  // With a worker or a start still under way, the flags stay set and nothing is reset, so a later
  // call can finish the job.
  if (state.worker || state.pending_start != PendingStart::None) return false;
  if (state.temp_path) delete_result_file(*state.temp_path);
  state.temp_path.reset();
  state.stitch_outcome.reset();
  state.result_claimed = true;
  // drop_frames also clears both flags; request_id and session_id are kept.
  state.drop_frames(ScrollCaptureStatus::idle());
  return true;
}

}  // namespace qv::recording
