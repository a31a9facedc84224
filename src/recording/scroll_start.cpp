/*
 * Starts a scrolling capture and reports its status. start_scroll_capture checks the region, the
 * session, the GIF recorder and any worker that has already ended. Under the state lock it then
 * resets the state for a new run and fills a ScrollLoopContext. start_scroll_capture_worker spawns
 * the loop through start_recorder_worker; its install callback checks the run, the session and the
 * pending start again under the lock before recording the worker. After the spawn, the registry
 * handle is stored only if the recorded worker is still this run's capture loop.
 * get_scroll_capture_status commits a finished outcome and settles an idle session's pending
 * worker before it reports.
 */
#include "recording/scroll_capture.h"

#include "capture/session/worker_binding.h"
#include "capture/worker/capture_command_run.h"
#include "recording/recorder_worker_start.h"
#include "recording/scroll_loop.h"

namespace qv::recording {
namespace {

using capture::CaptureAction;
using capture::CaptureCoordinatorError;
using capture::CapturePhase;

// Empties what a new run must not inherit; returns the run's flag cells.
std::pair<SharedFlag, SharedFlag> reset_scroll_capture_for_start(ScrollCaptureInner& st,
                                                                 const capture::LegacyCaptureContinuation& c) {
  // A new run_id lets the install callback and the failure path of start_scroll_capture tell when
  // a later start or a cleanup has replaced this run.
  ++st.run_id;
  st.request_id = c.request_id;
  st.session_id = c.session_id;
  st.stop_flag = std::make_shared<std::atomic<bool>>(false);
  st.cancel_flag = std::make_shared<std::atomic<bool>>(false);
  st.shared_frames.reset();
  st.worker.reset();
  st.stitch_outcome.reset();
  // The stitch outcome has just been reset, so no result waits to be claimed and busy() is not
  // held by an earlier run.
  st.result_claimed = true;
  st.frames.clear();
  // Keeps busy() true from when the lock is released until the install callback clears it, so a
  // second start in that gap is refused.
  st.pending_start = PendingStart::Capture;
  st.status = ScrollCaptureStatus::capturing(0, 0, 0);
  return {st.stop_flag, st.cancel_flag};
}

// Admits, spawns and installs the capture loop's worker, then opens its gate.
Result<capture::CaptureWorkerRegistration> start_scroll_capture_worker(
    ScrollLoopContext context, const std::shared_ptr<ScrollCaptureInner>& state,
    capture::CaptureCoordinator& coordinator, const capture::LegacyCaptureContinuation& continuation) {
  auto registry = context.services.registry;
  // The loop lambda and the install callback share this one object, so the worker id written below
  // is the one the loop reads.
  auto shared = std::make_shared<ScrollLoopContext>(std::move(context));
  return start_recorder_worker<ScrollLoopEnd>(
      *registry, capture::CaptureWorkerKind::Scroll, continuation.request_id, shared->session_id,
      [shared](const capture::CaptureWorkerStopFlag& stop) { return scroll_capture_worker_loop(*shared, stop); },
      [&](const capture::CaptureWorkerId& id, const auto& control) {
        // Read by the loop only once its gate has opened.
        shared->worker_id = id;
        auto guard = state->mutex.lock();
        // The install is refused when another start or a cleanup has changed the run, the session
        // or pending_start, or when the coordinator will not record this worker as the session's
        // pending one.
        if (state->run_id != shared->run_id || state->session_id != shared->session_id ||
            state->pending_start != PendingStart::Capture ||
            !capture::register_pending_legacy_worker(coordinator, continuation, id).ok())
          return false;
        // busy() stays true from here through the worker record instead of the pending start.
        state->pending_start = PendingStart::None;
        ScrollWorkerRecord record;
        record.worker_id = id;
        record.run_id = shared->run_id;
        record.session_id = shared->session_id;
        record.loop = control;
        state->worker = std::move(record);
        return true;
      });
}

}  // namespace

Status check_recording_session(capture::CaptureCoordinator& coordinator,
                               const capture::LegacyCaptureContinuation& continuation) {
  auto locked = coordinator.lock();
  if (!locked.ok()) return Err_text(locked.error().text());
  // The continuation must hold the lease of the active session.
  auto lease = capture::lease_for_continuation(**locked, continuation.as_capture());
  if (!lease.ok()) return Err_text(lease.error().text());
  const auto& session = *(*locked)->session;
  auto action = continuation.as_capture().action;
  // The action is taken from the continuation; GIF and Scroll are the only recording actions
  // accepted.
  if (action != CaptureAction::Gif && action != CaptureAction::Scroll)
    return Err_text(CaptureCoordinatorError::invalid_action(session.action).text());
  if (session.phase != CapturePhase::Capturing)
    return Err_text(CaptureCoordinatorError::invalid_transition(session.phase, CapturePhase::Capturing).text());
  return {};
}

Status start_scroll_capture(const ScrollServices& services, const std::shared_ptr<ScrollCaptureInner>& state,
                            GifRecorderInner& gif, capture::CaptureCoordinator& coordinator,
                            const capture::LegacyCaptureContinuation& continuation, const ScrollRegion& region) {
  // Zero-sized regions are refused before the session is consulted.
  if (region.width == 0 || region.height == 0) return Err_text("Invalid capture region dimensions");
  if (auto s = check_recording_session(coordinator, continuation); !s.ok()) return s;
  {
    auto guard = gif.mutex.lock();
    // The scroll capture is refused while the GIF recorder holds the recording.
    if (gif.busy()) return Err_text("GIF recording is in progress");
  }
  // A worker that has already ended is committed first; otherwise its record would keep busy()
  // true and block this start.
  if (auto s = commit_scroll_worker_outcome(*state, *services.registry); !s.ok()) return s;
  // A worker the session still holds must be settled before a new one is bound.
  if (auto settled = settle_pending_worker_when_idle(*state, coordinator, continuation); !settled.ok())
    return Err_text(settled.error().text());

  ScrollLoopContext context;
  {
    auto guard = state->mutex.lock();
    if (state->busy()) return Err_text("Scroll capture is already in progress");
    // The previous result file is removed before its path is forgotten, so it is not left behind
    // in the folder.
    if (state->temp_path) delete_result_file(*state->temp_path);
    state->temp_path.reset();
    auto [stop, cancel] = reset_scroll_capture_for_start(*state, continuation);
    context.state = state;
    context.stop_flag = stop;
    context.cancel_flag = cancel;
    context.run_id = state->run_id;
    context.session_id = state->session_id;
    context.request_id = continuation.request_id;
  }
  // The region fields need no lock, because the context is still local.
  context.monitor_id = region.monitor_id;
  context.x = region.x;
  context.y = region.y;
  context.width = region.width;
  context.height = region.height;
  context.services = services;
  // Copied before the context is moved, for the checks after the spawn.
  const uint64_t run_id = context.run_id;
  const Uuid session_id = context.session_id;

  auto started = start_scroll_capture_worker(std::move(context), state, coordinator, continuation);
  auto guard = state->mutex.lock();
  if (!started.ok()) {
    // The failure is recorded only if no newer run or session has taken over the state meanwhile.
    if (state->run_id == run_id && state->session_id == session_id) {
      state->pending_start = PendingStart::None;
      // When a worker record exists, that worker's end arrives through the commit, so the status
      // and the flags are left to it.
      if (!state->worker) {
        state->status = ScrollCaptureStatus::error(started.error());
        state->clear_flags();
      }
    }
    return Err{started.error()};
  }
  // The handle is stored only on this run's capture-loop record; a render worker or a later run's
  // worker keeps its own handle.
  if (state->worker && !state->worker->is_render && state->worker->worker_id == started->worker_id &&
      state->worker->run_id == run_id && state->worker->session_id == session_id)
    state->worker->registry_handle = std::move(started).value();
  return {};
}

Result<Json> get_scroll_capture_status(const ScrollServices& services, ScrollCaptureInner& state,
                                       capture::CaptureCoordinator& coordinator) {
  if (auto s = commit_scroll_worker_outcome(state, *services.registry); !s.ok()) return Err{s.error()};
  std::optional<capture::LegacyCaptureContinuation> continuation;
  {
    auto guard = state.mutex.lock();
    // Before any start there is no request id, so there is no continuation and nothing to settle.
    if (state.request_id)
      continuation = capture::LegacyCaptureContinuation{*state.request_id, state.session_id,
                                                        capture::LegacyCaptureAction::Scroll};
  }
  // Settled outside this lock, because settle_pending_worker_when_idle takes the lock itself.
  if (continuation) {
    if (auto settled = settle_pending_worker_when_idle(state, coordinator, *continuation); !settled.ok())
      return Err_text(settled.error().text());
  }
  auto guard = state.mutex.lock();
  return to_json(state.status);
}

}  // namespace qv::recording
