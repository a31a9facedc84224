/*
 * Ends a scroll capture in stages. First the capture loop's worker is stopped and its end
 * committed. Then the kept frames move into a shared, read-only list, and a second registry worker
 * stitches them while the stop waits for its result. Each step reads and writes ScrollCaptureInner
 * under its mutex, and the run and session ids recorded at arming keep the late steps from
 * touching a capture that has since changed. A repeated stop, or one that finds stitching already
 * under way, goes straight to waiting and claiming, and afterwards the coordinator learns whether
 * a worker still holds the session.
 */
#include "recording/scroll_capture.h"

#include <chrono>

#include "capture/session/worker_binding.h"
#include "capture/worker/capture_command_run.h"
#include "capture/worker/capture_worker_wait.h"
#include "recording/recorder_worker_start.h"
#include "recording/scroll_result_file.h"
#include "recording/scroll_stitch.h"

namespace qv::recording {
namespace {

using namespace std::chrono_literals;
using capture::CaptureWorkerWait;

// How long a stop gives the capture loop to end once its stop is requested; past this, with the
// worker not ended, the stop fails with termination pending.
constexpr auto kLoopStopWait = 3s;
// Limit for one wait on the stitcher; a timed-out stop leaves the worker running, and a later stop
// sees the render worker and waits again.
constexpr auto kStitchWait = 300s;

// The run and session a stitch was armed for; each later step that changes state first compares
// them with the live values and does nothing when another capture has taken over.
struct StopNotes {
  uint64_t run_id = 0;
  Uuid session_id;
};

// Undoes the Stitch arming after a failed start. The stop's text becomes the error status, and the
// shared frames are released, only when no worker got recorded; a worker that passed its gate
// keeps its record and status.
void failed_start_reset(ScrollCaptureInner& state, const StopNotes& notes, const std::string& text) {
  auto guard = state.mutex.lock();
  if (state.run_id != notes.run_id || state.session_id != notes.session_id) return;
  state.pending_start = PendingStart::None;
  if (!state.worker) {
    state.status = ScrollCaptureStatus::error(text);
    state.shared_frames.reset();
  }
}

// Admits and spawns the stitcher, binds it to the session in place of the
// capture loop's worker, records it and opens its gate.
Status start_stitch_worker(const ScrollServices& services, ScrollCaptureInner& state,
                           capture::CaptureCoordinator& coordinator, const capture::LegacyCaptureContinuation& cont,
                           const std::optional<Uuid>& pending_worker, SharedScrollFrames frames,
                           const StopNotes& notes) {
  // The services may supply their own stitch function; otherwise stitch_frames runs.
  auto stitch = services.stitch ? services.stitch : stitch_frames;
  // Filled by the gate callback under the mutex and read again after the start returns, for the
  // attach_registration call.
  ScrollWorkerRecord noted;
  // The work lambda holds its own copy of the shared pointer, so the frames live as long as the
  // worker needs them; it ignores the stop flag, so a started stitch runs to its end. The gate
  // callback refuses (returns false) when the run or session changed, the arming was cleared, or
  // the session cannot be bound to this worker in place of the pending one.
  auto started = start_recorder_worker<std::vector<uint8_t>>(
      *services.registry, capture::CaptureWorkerKind::Scroll, cont.request_id, notes.session_id,
      [frames, stitch](const capture::CaptureWorkerStopFlag&) { return stitch(*frames); },
      [&](const capture::CaptureWorkerId& id, const auto& control) {
        auto guard = state.mutex.lock();
        if (state.run_id != notes.run_id || state.session_id != notes.session_id ||
            state.pending_start != PendingStart::Stitch ||
            !bind_render_worker(coordinator, cont, pending_worker, id).ok())
          return false;
        // Clearing the arming hands the stitch to this worker; claim_stitch_result refuses while
        // pending_start is still set.
        state.pending_start = PendingStart::None;
        noted.worker_id = id;
        noted.run_id = notes.run_id;
        noted.session_id = notes.session_id;
        noted.is_render = true;
        // state.worker gets a copy that also carries the render control; noted stays without it.
        ScrollWorkerRecord record = noted;
        record.render = control;
        state.worker = std::move(record);
        return true;
      });
  // A refused gate and a failed admission both end here; the arming is undone before the error is
  // passed up.
  if (!started.ok()) {
    failed_start_reset(state, notes, started.error());
    return Err{started.error()};
  }
  // The registration is attached only after the start returns; until then the record has no
  // registry handle, and a wait reports startup pending.
  auto guard = state.mutex.lock();
  attach_registration(state.worker, noted, std::move(started).value());
  return {};
}

// Stops the capture loop's worker and commits its end (stop steps 5).
Status stop_capture_loop(const ScrollServices& services, ScrollCaptureInner& state) {
  auto& registry = *services.registry;
  // Folds in any outcome the worker has already filed, so a loop that ended on its own counts as
  // gone.
  if (auto s = commit_scroll_worker_outcome(state, registry); !s.ok()) return s;
  auto snapshot = worker_record_snapshot(state);
  // No worker recorded: the loop has already ended and been committed, so there is nothing to
  // stop.
  if (!snapshot) return {};
  if (snapshot->is_render) return Err_text("Scroll capture is already stitching");
  {
    auto guard = state.mutex.lock();
    // The loop's own flag is raised first, under the mutex, and only then is the registry asked to
    // stop the worker.
    state.stop_flag->store(true);
  }
  const std::string id = snapshot->worker_id.str();
  if (auto stop = registry.request_capture_worker_stop(snapshot->worker_id); !stop) return Err_text(stop.error().text());
  // Without the registration there is no handle to wait on, so the stop fails rather than
  // blocking.
  if (!snapshot->registry_handle) return Err_text("Scroll capture worker startup is still pending (" + id + ")");
  CaptureWorkerWait waited = capture::wait_for_capture_worker(*snapshot->registry_handle, kLoopStopWait, *services.clock);
  // A timeout alone is not a failure: a worker that ended just as the wait expired is accepted.
  if (waited.kind == CaptureWorkerWait::Kind::TimedOut && !waited.ended)
    return Err_text("Scroll capture worker termination is pending (" + id + ")");
  // The second commit applies the loop's terminal outcome; if the same worker is still recorded
  // afterwards, its end has not been filed yet.
  if (auto s = commit_scroll_worker_outcome(state, registry); !s.ok()) return s;
  auto again = worker_record_snapshot(state);
  if (again && again->worker_id == snapshot->worker_id)
    return Err_text("Scroll capture worker terminal cleanup is still pending (" + id + ")");
  return {};
}

Result<std::string> stop_and_stitch(const ScrollServices& services, ScrollCaptureInner& state,
                                    capture::CaptureCoordinator& coordinator,
                                    const capture::LegacyCaptureContinuation& cont) {
  auto& registry = *services.registry;
  // Committing first lets a stitch that ended since the last call show up in stitch_outcome.
  if (auto s = commit_scroll_worker_outcome(state, registry); !s.ok()) return Err{s.error()};
  bool route_to_wait = false;
  {
    auto guard = state.mutex.lock();
    route_to_wait = state.stitch_outcome.has_value();
  }
  // A finished outcome or a recorded render worker means stitching is already under way, so a
  // repeated stop only waits and claims.
  if (!route_to_wait) {
    auto snapshot = worker_record_snapshot(state);
    route_to_wait = snapshot && snapshot->is_render;
  }
  if (route_to_wait) return wait_for_stitch_result(services, state, kStitchWait);

  // Only after the loop is stopped and its end committed are the frames in state final.
  if (auto s = stop_capture_loop(services, state); !s.ok()) return Err{s.error()};
  if (auto s = commit_scroll_worker_outcome(state, registry); !s.ok()) return Err{s.error()};

  StopNotes notes;
  SharedScrollFrames shared;
  {
    auto guard = state.mutex.lock();
    // The order matters: a loop error wins over a cancel, and a cancel drops the frames and
    // returns to idle before the Capturing check is made.
    if (state.status.is(ScrollCaptureStatus::State::Error)) return Err_text(state.status.message);
    if (state.cancel_flag->load()) {
      state.drop_frames(ScrollCaptureStatus::idle());
      return Err_text("Scroll capture was cancelled");
    }
    if (!state.status.is(ScrollCaptureStatus::State::Capturing)) return Err_text("Scroll capture is not active");
    // Zero frames: nothing to stitch, so the capture returns to idle with its flags cleared.
    if (state.frames.empty()) {
      state.status = ScrollCaptureStatus::idle();
      state.clear_flags();
      return Err_text("No frames were captured");
    }
    // The frames move into an immutable shared list that the worker reads without the mutex; the
    // emptied vector is then reset so state.frames is a defined empty list.
    shared = std::make_shared<const std::vector<ScrollFrame>>(std::move(state.frames));
    state.frames = {};
    notes = {state.run_id, state.session_id};
    if (auto id = require_scroll_continuation(state.request_id); !id.ok()) return Err{id.error()};
    // shared_frames keeps a reference in state, dropped by failed_start_reset when no worker got
    // recorded. pending_start must be Stitch before the worker starts, or its gate refuses; the
    // status reports stitching at 10.
    state.shared_frames = shared;
    state.pending_start = PendingStart::Stitch;
    state.status = ScrollCaptureStatus::stitching(10);
  }

  // The worker that holds the session now; the gate binds the stitcher in its place.
  auto pending = session_pending_worker(coordinator, cont);
  if (!pending.ok()) {
    failed_start_reset(state, notes, pending.error().text());
    return Err_text(pending.error().text());
  }
  if (auto s = start_stitch_worker(services, state, coordinator, cont, *pending, std::move(shared), notes); !s.ok())
    return Err{s.error()};
  return wait_for_stitch_result(services, state, kStitchWait);
}

}  // namespace

// Every stop first checks the continuation under the mutex; a mismatched one returns before any
// state changes.
Result<std::string> stop_scroll_capture(const ScrollServices& services, ScrollCaptureInner& state,
                                        capture::CaptureCoordinator& coordinator,
                                        const capture::LegacyCaptureContinuation& cont) {
  {
    auto guard = state.mutex.lock();
    if (auto s = check_scroll_continuation(state, cont); !s.ok()) return Err{s.error()};
  }
  Result<std::string> result = stop_and_stitch(services, state, coordinator, cont);

  // The coordinator learns who still holds the session.
  if (auto snapshot = worker_record_snapshot(state)) {
    // A stop that failed while a worker is still recorded parks that worker with the coordinator
    // through mark_pending (flag 1); if parking fails, its error replaces the stop's.
    if (!result.ok()) {
      auto parked = services.mark_pending(coordinator, cont, snapshot->worker_id, 1);
      if (!parked.ok()) return Err_text(parked.error().text());
    }
  } else if (auto settled = settle_pending_worker_when_idle(state, coordinator, cont); !settled.ok()) {
    // A worker parked by an earlier stop is the coordinator's watch's to
    // settle; the image in hand still goes to the page.
    bool parked_earlier = settled.error().kind() == capture::CaptureCoordinatorError::Kind::PendingWorkerInProgress;
    // Any other settle error, or this one after a failed stop, is returned instead of the stop's
    // result.
    if (!(result.ok() && parked_earlier)) return Err_text(settled.error().text());
  }
  return result;
}

// Waits at most limit for the stitcher, then commits and claims. An outcome already committed is
// claimed with no wait. With no worker recorded, the claim decides: it returns the result, a prior
// claim, or that nothing is ready.
Result<std::string> wait_for_stitch_result(const ScrollServices& services, ScrollCaptureInner& state,
                                           Clock::Duration limit) {
  auto& registry = *services.registry;
  if (auto s = commit_scroll_worker_outcome(state, registry); !s.ok()) return Err{s.error()};
  {
    auto guard = state.mutex.lock();
    if (state.stitch_outcome) {
      guard.unlock();
      return claim_stitch_result(services, state);
    }
  }
  auto snapshot = worker_record_snapshot(state);
  if (!snapshot) return claim_stitch_result(services, state);
  const std::string id = snapshot->worker_id.str();
  // The capture loop's worker is still recorded, so stitching has not begun.
  if (!snapshot->is_render) return Err_text("Scroll capture worker has not finished");
  if (!snapshot->registry_handle) return Err_text("Scroll stitch worker startup is still pending (" + id + ")");
  CaptureWorkerWait waited = capture::wait_for_capture_worker(*snapshot->registry_handle, limit, *services.clock);
  // Unlike the loop's wait, a timeout here fails even if the worker ended at that moment; a later
  // stop then commits and claims the outcome.
  if (waited.kind == CaptureWorkerWait::Kind::TimedOut)
    return Err_text("Scroll stitching timed out; worker termination is pending (" + id + ")");
  if (auto s = commit_scroll_worker_outcome(state, registry); !s.ok()) return Err{s.error()};
  return claim_stitch_result(services, state);
}

// Takes the committed outcome at most once. A failed stitch is claimed and turns the status to
// error. A successful one is handed over as a PNG, and only after that is it marked claimed and
// done.
Result<std::string> claim_stitch_result(const ScrollServices& services, ScrollCaptureInner& state) {
  try {
    auto guard = state.mutex.lock();
    // A recorded worker or a pending arming both mean the outcome may still change.
    if (state.worker || state.pending_start != PendingStart::None) return Err_text("Scroll stitch worker is still active");
    if (state.result_claimed) return Err_text("Scroll stitch result was already claimed");
    if (!state.stitch_outcome) return Err_text("Scroll stitch result is not ready");
    auto outcome = std::move(*state.stitch_outcome);
    state.stitch_outcome.reset();
    if (!outcome.ok()) {
      state.result_claimed = true;
      state.status = ScrollCaptureStatus::error(outcome.error());
      state.clear_flags();
      return Err{outcome.error()};
    }
    // hand_over_png runs with the mutex held, so a concurrent stop blocks here instead of finding
    // an empty slot.
    auto reply = hand_over_png(services, outcome.value());
    if (!reply.ok()) {
      // Kept for a repeated stop to try again.
      state.stitch_outcome = std::move(outcome);
      state.result_claimed = false;
      return Err{reply.error()};
    }
    // The path of the written file is kept in state.
    state.temp_path = reply->file;
    state.result_claimed = true;
    state.status = ScrollCaptureStatus::done();
    state.clear_flags();
    return std::move(reply->text);
  } catch (const std::exception& e) {
    return Err_text(e.what());
  }
}

}  // namespace qv::recording
