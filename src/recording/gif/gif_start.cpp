/*
 * Starts a GIF recording. After checking the region, the session and that no scroll capture is
 * busy, it commits any finished worker and settles one the session still holds. It then resets the
 * recorder, bumps the generation and reserves the start under the recorder lock. The worker is
 * admitted through start_recorder_worker, whose install callback records it only if generation,
 * session and reservation still match. The registry handle is attached once the start returns.
 */
#include "capture/session/worker_binding.h"
#include "capture/worker/capture_command_run.h"
#include "recording/gif/gif_loop.h"
#include "recording/gif/gif_recording.h"
#include "recording/recorder_worker_start.h"

namespace qv::recording {
namespace {

// Empties what a new recording must not inherit; returns its flag cells.
std::pair<GifFlag, GifFlag> reset_gif_recorder_for_start(GifRecorderInner& r,
                                                         const capture::LegacyCaptureContinuation& c) {
  // The new generation makes the flags, callbacks and loops of any earlier run see a mismatch.
  ++r.generation;
  r.request_id = c.request_id;
  r.session_id = c.session_id;
  // Fresh cells are made for this run, so setting the new flags cannot touch an older worker that
  // still holds the old cells.
  r.stop_flag = std::make_shared<std::atomic<bool>>(false);
  r.cancel_flag = std::make_shared<std::atomic<bool>>(false);
  r.encode_input.reset();
  r.start_reservation = GifPendingStart::None;
  r.worker.reset();
  r.encode_result.reset();
  r.result_claimed = false;
  r.frames.clear();
  return {r.stop_flag, r.cancel_flag};
}

// Admits, spawns and installs the frame loop's worker, then opens its gate.
Result<capture::CaptureWorkerRegistration> start_gif_capture_worker(GifWorkerContext context,
                                                                    capture::CaptureCoordinator& coordinator,
                                                                    const capture::LegacyCaptureContinuation& cont) {
  auto registry = context.services.registry;
  // The loop closure and the install callback share one context. The worker_id set at install is
  // therefore the one the loop later compares.
  auto shared = std::make_shared<GifWorkerContext>(std::move(context));
  return start_recorder_worker<GifLoopEnd>(
      *registry, capture::CaptureWorkerKind::Gif, cont.request_id, shared->session_id,
      [shared](const capture::CaptureWorkerStopFlag& stop) { return gif_capture_worker_loop(*shared, stop); },
      [&](const capture::CaptureWorkerId& id, const auto& control) {
        // Read by the loop only once its gate has opened.
        shared->worker_id = id;
        // This callback captures coordinator and cont by reference, so it must run before
        // start_recorder_worker returns.
        auto& r = *shared->recorder;
        auto guard = r.mutex.lock();
        // Returning false refuses the install. This happens when another start or a reset has
        // changed the generation, session or reservation, or when the coordinator will not
        // register the worker.
        if (r.generation != shared->generation || r.session_id != shared->session_id ||
            r.start_reservation != GifPendingStart::Capture ||
            !capture::register_pending_legacy_worker(coordinator, cont, id).ok())
          return false;
        // The reservation ends once the worker record takes its place, so busy() keeps seeing the
        // recording.
        r.start_reservation = GifPendingStart::None;
        GifWorkerRecord record;
        record.worker_id = id;
        record.run_id = shared->generation;
        record.session_id = shared->session_id;
        record.loop = control;
        r.worker = std::move(record);
        return true;
      });
}

}  // namespace

// Examples: fps 0 becomes 1, fps 60 becomes 20 and an absent fps becomes 10. Seconds of 45 become
// 30.
GifRecordingSettings clamp_gif_settings(const GifRecordingRequest& q) {
  GifRecordingSettings s;
  s.monitor_id = q.monitor_id.value_or(-1);
  s.fps = std::clamp<uint32_t>(q.fps.value_or(10), 1, 20);
  s.max_seconds = std::clamp<uint32_t>(q.max_seconds.value_or(10), 1, 30);
  return s;
}

Status start_gif_recording(const GifServices& services, const std::shared_ptr<GifRecorderInner>& recorder,
                           ScrollCaptureInner& scroll, capture::CaptureCoordinator& coordinator,
                           const capture::LegacyCaptureContinuation& continuation, const GifRecordingRequest& request) {
  if (request.width == 0 || request.height == 0) return Err_text("Invalid capture region dimensions");
  if (auto s = check_recording_session(coordinator, continuation); !s.ok()) return s;
  {
    auto guard = scroll.mutex.lock();
    // Only the scroll mutex is held here. The GIF recorder's own busy check comes later under its
    // own lock.
    if (scroll.busy()) return Err_text("Scroll capture is in progress");
  }
  const GifRecordingSettings settings = clamp_gif_settings(request);
  if (auto s = commit_gif_worker_outcome(*recorder, *services.registry); !s.ok()) return s;
  // A worker the session still holds must be settled before a new one is bound.
  if (auto settled = settle_gif_pending_worker_when_idle(*recorder, coordinator, continuation); !settled.ok())
    return Err_text(settled.error().text());

  GifWorkerContext context;
  {
    auto guard = recorder->mutex.lock();
    // The busy check and the reset happen under one lock, so two concurrent starts cannot both
    // pass.
    if (recorder->busy()) return Err_text("GIF recording is already in progress");
    auto [stop, cancel] = reset_gif_recorder_for_start(*recorder, continuation);
    recorder->fps = settings.fps;
    // The install callback requires this reservation. A cancel or reset that clears it in the
    // meantime stops the worker from being installed.
    recorder->start_reservation = GifPendingStart::Capture;
    recorder->status = RecordingStatus::recording(0, 0);
    context.recorder = recorder;
    context.stop_flag = stop;
    context.cancel_flag = cancel;
    context.generation = recorder->generation;
    context.session_id = recorder->session_id;
  }
  context.monitor_id = settings.monitor_id;
  context.x = request.x;
  context.y = request.y;
  context.width = request.width;
  context.height = request.height;
  context.fps = settings.fps;
  context.max_seconds = settings.max_seconds;
  context.services = services;
  // Copied before context is moved away, so the checks after the start can still compare them.
  const uint64_t generation = context.generation;
  const Uuid session_id = context.session_id;

  auto started = start_gif_capture_worker(std::move(context), coordinator, continuation);
  auto guard = recorder->mutex.lock();
  if (!started.ok()) {
    // The reservation and status are touched only while this start's generation and session are
    // still current.
    if (recorder->generation == generation && recorder->session_id == session_id) {
      recorder->start_reservation = GifPendingStart::None;
      // If a worker got installed despite the failure, its status is left for that worker to
      // report.
      if (!recorder->worker) {
        recorder->status = RecordingStatus::error(started.error());
        recorder->clear_flags();
      }
    }
    return Err{started.error()};
  }
  // The handle is attached only if the installed worker is still this start's capture worker.
  if (recorder->worker && !recorder->worker->is_render && recorder->worker->worker_id == started->worker_id &&
      recorder->worker->run_id == generation && recorder->worker->session_id == session_id)
    recorder->worker->registry_handle = std::move(started).value();
  return {};
}

Result<Json> get_recording_status(const GifServices& services, GifRecorderInner& recorder,
                                  capture::CaptureCoordinator& coordinator) {
  if (auto s = commit_gif_worker_outcome(recorder, *services.registry); !s.ok()) return Err{s.error()};
  std::optional<capture::LegacyCaptureContinuation> continuation;
  {
    auto guard = recorder.mutex.lock();
    if (recorder.request_id)
      continuation = capture::LegacyCaptureContinuation{*recorder.request_id, recorder.session_id,
                                                        capture::LegacyCaptureAction::Gif};
  }
  if (continuation) {
    if (auto settled = settle_gif_pending_worker_when_idle(recorder, coordinator, *continuation); !settled.ok())
      return Err_text(settled.error().text());
  }
  auto guard = recorder.mutex.lock();
  return to_json(recorder.status);
}

}  // namespace qv::recording
