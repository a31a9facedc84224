#include "recording/scroll_capture.h"

#include "capture/session/worker_binding.h"
#include "capture/worker/capture_command_run.h"
#include "recording/scroll_loop.h"

namespace qv::recording {
namespace {

using capture::CaptureAction;
using capture::CaptureCoordinatorError;
using capture::CapturePhase;

// Steps shared with the GIF start: the session must be a recording's, in
// its capturing phase.
Status check_recording_session(capture::CaptureCoordinator& coordinator,
                               const capture::LegacyCaptureContinuation& continuation) {
  auto locked = coordinator.lock();
  if (!locked.ok()) return Err_text(locked.error().text());
  auto lease = capture::lease_for_continuation(**locked, continuation.as_capture());
  if (!lease.ok()) return Err_text(lease.error().text());
  const auto& session = *(*locked)->session;
  auto action = continuation.as_capture().action;
  if (action != CaptureAction::Gif && action != CaptureAction::Scroll)
    return Err_text(CaptureCoordinatorError::invalid_action(session.action).text());
  if (session.phase != CapturePhase::Capturing)
    return Err_text(CaptureCoordinatorError::invalid_transition(session.phase, CapturePhase::Capturing).text());
  return {};
}

// Empties what a new run must not inherit; returns the run's flag cells.
std::pair<SharedFlag, SharedFlag> reset_scroll_capture_for_start(ScrollCaptureInner& st,
                                                                 const capture::LegacyCaptureContinuation& c) {
  ++st.run_id;
  st.request_id = c.request_id;
  st.session_id = c.session_id;
  st.stop_flag = std::make_shared<std::atomic<bool>>(false);
  st.cancel_flag = std::make_shared<std::atomic<bool>>(false);
  st.shared_frames.reset();
  st.worker.reset();
  st.stitch_outcome.reset();
  st.result_claimed = true;
  st.frames.clear();
  st.pending_start = PendingStart::Capture;
  st.status = ScrollCaptureStatus::capturing(0, 0, 0);
  return {st.stop_flag, st.cancel_flag};
}

// Admits, spawns and installs the capture loop's worker, then opens its gate.
Result<capture::CaptureWorkerRegistration> start_scroll_capture_worker(
    ScrollLoopContext context, const std::shared_ptr<ScrollCaptureInner>& state,
    capture::CaptureCoordinator& coordinator, const capture::LegacyCaptureContinuation& continuation) {
  auto& registry = *context.services.registry;
  auto admitted = registry.admit_capture_worker(
      capture::CaptureFamily::of_kind(capture::CaptureWorkerKind::Scroll),
      capture::session_worker_owner(continuation.request_id, continuation.session_id, capture::CaptureWorkerKind::Scroll));
  if (!admitted) return Err_text(admitted.error().text());
  const capture::CaptureWorkerId id = admitted->worker_id;
  const std::string refused = capture::CaptureWorkerError::start_gate_failed(id).text();
  context.worker_id = id;
  const uint64_t run_id = context.run_id;
  const Uuid session_id = context.session_id;

  auto spawned = capture::spawn_capture_worker_thread<ScrollLoopEnd>(
      [context = std::move(context)](const capture::CaptureWorkerStopFlag& stop) {
        return scroll_capture_worker_loop(context, stop);
      });
  if (!spawned) {
    registry.forget_unstarted_worker(id);
    return Err_text(refused);
  }
  auto control = std::move(spawned).value();

  bool installed = false;
  {
    auto guard = state->mutex.lock();
    if (state->run_id == run_id && state->session_id == session_id && state->pending_start == PendingStart::Capture &&
        capture::register_pending_legacy_worker(coordinator, continuation, id).ok()) {
      state->pending_start = PendingStart::None;
      ScrollWorkerRecord record;
      record.worker_id = id;
      record.run_id = run_id;
      record.session_id = session_id;
      record.loop = control;
      state->worker = std::move(record);
      installed = true;
    }
  }
  if (!installed) {
    control->abandon_start_gate();
    registry.forget_unstarted_worker(id);
    return Err_text(refused);
  }
  auto gate = registry.open_capture_worker_gate(id, control, admitted->record_cell);
  if (!gate) return Err_text(refused);
  return std::move(gate).value();
}

}  // namespace

Status start_scroll_capture(const ScrollServices& services, const std::shared_ptr<ScrollCaptureInner>& state,
                            GifRecorderInner& gif, capture::CaptureCoordinator& coordinator,
                            const capture::LegacyCaptureContinuation& continuation, const ScrollRegion& region) {
  if (region.width == 0 || region.height == 0) return Err_text("Invalid capture region dimensions");
  if (auto s = check_recording_session(coordinator, continuation); !s.ok()) return s;
  {
    auto guard = gif.mutex.lock();
    if (gif.busy()) return Err_text("GIF recording is in progress");
  }
  if (auto s = commit_scroll_worker_outcome(*state, *services.registry); !s.ok()) return s;
  if (!worker_record_snapshot(*state)) {
    // A worker the session still holds must be settled before a new one is bound.
    if (auto settled = settle_pending_legacy_worker(coordinator, continuation); !settled.ok())
      return Err_text(settled.error().text());
  }

  ScrollLoopContext context;
  {
    auto guard = state->mutex.lock();
    if (state->busy()) return Err_text("Scroll capture is already in progress");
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
  context.monitor_id = region.monitor_id;
  context.x = region.x;
  context.y = region.y;
  context.width = region.width;
  context.height = region.height;
  context.services = services;
  const uint64_t run_id = context.run_id;
  const Uuid session_id = context.session_id;

  auto started = start_scroll_capture_worker(std::move(context), state, coordinator, continuation);
  auto guard = state->mutex.lock();
  if (!started.ok()) {
    if (state->run_id == run_id && state->session_id == session_id) {
      state->pending_start = PendingStart::None;
      if (!state->worker) {
        state->status = ScrollCaptureStatus::error(started.error());
        state->clear_flags();
      }
    }
    return Err{started.error()};
  }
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
    if (state.request_id)
      continuation = capture::LegacyCaptureContinuation{*state.request_id, state.session_id,
                                                        capture::LegacyCaptureAction::Scroll};
  }
  if (!worker_record_snapshot(state) && continuation) {
    if (auto settled = settle_pending_legacy_worker(coordinator, *continuation); !settled.ok())
      return Err_text(settled.error().text());
  }
  auto guard = state.mutex.lock();
  return to_json(state.status);
}

}  // namespace qv::recording
