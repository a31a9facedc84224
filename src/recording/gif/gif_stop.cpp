#include <chrono>

#include "capture/session/worker_binding.h"
#include "capture/worker/capture_command_run.h"
#include "capture/worker/capture_worker_wait.h"
#include "image/base64.h"
#include "recording/gif/gif_recording.h"
#include "recording/recorder_worker_start.h"

namespace qv::recording {
namespace {

using namespace std::chrono_literals;
using capture::CaptureWorkerWait;

// How long the stop waits for the capture loop's thread to end after the stop request.
constexpr auto kCaptureStopWait = 5s;
constexpr const char* kDataUrlPrefix = "data:image/gif;base64,";

// Taken under the lock when the frames are handed over; generation and session_id let later steps
// notice that a newer recording replaced this one.
struct EncodeInput {
  SharedGifFrames frames;
  uint32_t fps = 10;
  uint64_t generation = 0;
  Uuid session_id;
  Uuid request_id;
};

// Rolls back an encoder start that never installed its worker; a newer recording's state is left
// alone, and the error status is set only when no worker is recorded.
void failed_encoder_start(GifRecorderInner& r, const EncodeInput& in, const std::string& text) {
  auto guard = r.mutex.lock();
  if (r.generation != in.generation || r.session_id != in.session_id) return;
  r.start_reservation = GifPendingStart::None;
  if (!r.worker) {
    r.status = RecordingStatus::error(text);
    r.encode_input.reset();
  }
}

// A one-shot claim: the result is moved out and marked claimed, so a second call answers "already
// claimed" and busy() turns false. The flags are cleared here as well.
Result<std::string> claim_gif_encoding_result(GifRecorderInner& r) {
  std::vector<uint8_t> gif;
  {
    auto guard = r.mutex.lock();
    if (r.worker || r.start_reservation != GifPendingStart::None) return Err_text("GIF encoding worker is still active");
    if (r.result_claimed) return Err_text("GIF encoding result was already claimed");
    if (!r.encode_result) return Err_text("GIF encoding result is not ready");
    auto result = std::move(*r.encode_result);
    r.encode_result.reset();
    r.result_claimed = true;
    r.encode_input.reset();
    r.clear_flags();
    if (!result.ok()) return Err{std::move(result).error()};
    gif = std::move(result).value();
  }
  // The text is built outside the lock: it is four thirds of the GIF.
  return kDataUrlPrefix + image::base64_encode(gif);
}

Result<std::string> wait_for_gif_encoding(const GifServices& services, GifRecorderInner& r, Clock::Duration limit) {
  auto& registry = *services.registry;
  // A worker that already finished is committed first, so its result is in encode_result before
  // the check below.
  if (auto s = commit_gif_worker_outcome(r, registry); !s.ok()) return Err{s.error()};
  {
    auto guard = r.mutex.lock();
    if (r.encode_result) {
      // The guard is released before the claim, which takes the lock itself.
      guard.unlock();
      return claim_gif_encoding_result(r);
    }
  }
  auto snapshot = gif_worker_snapshot(r);
  // With neither a result nor a worker, the claim reports why: a reserved start, a claimed result,
  // or no result yet.
  if (!snapshot) return claim_gif_encoding_result(r);
  const std::string id = snapshot->worker_id.str();
  if (!snapshot->is_render) return Err_text("GIF capture worker has not finished");
  // No registration means the encoder has not passed its start gate, so there is nothing to wait
  // on yet.
  if (!snapshot->registry_handle) return Err_text("GIF encoder startup is still pending (" + id + ")");
  CaptureWorkerWait waited = capture::wait_for_capture_worker(*snapshot->registry_handle, limit, *services.clock);
  // A timeout leaves the encoder running and recorded; a later stop finds it and waits again.
  if (waited.kind == CaptureWorkerWait::Kind::TimedOut)
    return Err_text("GIF encoding timed out; worker termination is pending (" + id + ")");
  // The commit after the wait retires the encoder and stores its bytes or failure for the claim.
  if (auto s = commit_gif_worker_outcome(r, registry); !s.ok()) return Err{s.error()};
  return claim_gif_encoding_result(r);
}

Status stop_gif_capture_worker(const GifServices& services, GifRecorderInner& r) {
  auto& registry = *services.registry;
  if (auto s = commit_gif_worker_outcome(r, registry); !s.ok()) return s;
  auto snapshot = gif_worker_snapshot(r);
  if (!snapshot) return {};
  // Once the record names the encoder, the capture loop is gone and the stop must wait instead.
  if (snapshot->is_render) return Err_text("GIF recording is already encoding");
  {
    auto guard = r.mutex.lock();
    // Only the stop flag is raised, so the loop ends as stopped and its frames are kept for the
    // encoder.
    r.stop_flag->store(true);
  }
  const std::string id = snapshot->worker_id.str();
  if (auto stop = registry.request_capture_worker_stop(snapshot->worker_id); !stop) return Err_text(stop.error().text());
  if (!snapshot->registry_handle) return Err_text("GIF capture worker startup is still pending (" + id + ")");
  CaptureWorkerWait waited = capture::wait_for_capture_worker(*snapshot->registry_handle, kCaptureStopWait, *services.clock);
  // A wait that timed out is still accepted when the worker has ended.
  if (waited.kind == CaptureWorkerWait::Kind::TimedOut && !waited.ended)
    return Err_text("GIF capture worker termination is pending (" + id + ")");
  if (auto s = commit_gif_worker_outcome(r, registry); !s.ok()) return s;
  // The same worker still recorded after the commit means the registry has not finished it, and
  // the stop stays pending.
  auto again = gif_worker_snapshot(r);
  if (again && again->worker_id == snapshot->worker_id)
    return Err_text("GIF capture worker terminal cleanup is still pending (" + id + ")");
  return {};
}

Result<EncodeInput> take_gif_encoding_input(const GifServices& services, GifRecorderInner& r) {
  if (auto s = stop_gif_capture_worker(services, r); !s.ok()) return Err{s.error()};
  if (auto s = commit_gif_worker_outcome(r, *services.registry); !s.ok()) return Err{s.error()};
  auto guard = r.mutex.lock();
  // A failed capture loop left its text in the status; that text is the stop's answer.
  if (r.status.is(RecordingStatus::State::Error)) return Err_text(r.status.message);
  if (r.cancel_flag->load()) {
    r.drop_frames();
    r.status = RecordingStatus::idle();
    r.clear_flags();
    return Err_text("GIF recording was cancelled");
  }
  // Only a loop that ended by time limit or stop leaves the status at Recording; any other state
  // has nothing to encode.
  if (!r.status.is(RecordingStatus::State::Recording)) return Err_text("GIF recording is not active");
  if (r.frames.empty()) {
    r.status = RecordingStatus::idle();
    r.clear_flags();
    return Err_text("No frames were captured");
  }
  EncodeInput in;
  // The frames move into one immutable shared vector, and the member is reassigned because a
  // moved-from vector's contents are unspecified.
  in.frames = std::make_shared<const std::vector<GifFrame>>(std::move(r.frames));
  r.frames = {};
  in.fps = r.fps;
  in.generation = r.generation;
  in.session_id = r.session_id;
  auto request_id = require_gif_continuation(r.request_id);
  if (!request_id.ok()) return Err{request_id.error()};
  in.request_id = *request_id;
  // The recorder keeps the frames alive while the encoder holds them; drop_frames and the claim
  // release them.
  r.encode_input = in.frames;
  // The reservation keeps busy() true and blocks both settle_gif_pending_worker_when_idle and the
  // claim until the install or failed_encoder_start clears it.
  r.start_reservation = GifPendingStart::Encoder;
  r.status = RecordingStatus::encoding();
  return in;
}

// Admits and spawns the encoder, binds it to the session in place of the
// frame loop's worker, records it and opens its gate.
Status start_gif_encode_worker(const GifServices& services, GifRecorderInner& r, capture::CaptureCoordinator& coordinator,
                               const capture::LegacyCaptureContinuation& cont, const std::optional<Uuid>& previous,
                               const EncodeInput& in) {
  // An empty encode service falls back to encode_gif_frames.
  auto encode = services.encode ? services.encode : encode_gif_frames;
  GifWorkerRecord noted;
  // The encoder body ignores the stop flag and runs to the end of the frames.
  auto started = start_recorder_worker<std::vector<uint8_t>>(
      *services.registry, capture::CaptureWorkerKind::Gif, in.request_id, in.session_id,
      [frames = in.frames, fps = in.fps, encode](const capture::CaptureWorkerStopFlag&) { return encode(*frames, fps); },
      [&](const capture::CaptureWorkerId& id, const auto& control) {
        auto guard = r.mutex.lock();
        // The install is refused when a newer recording took over, the reservation was dropped, or
        // the session will not bind this worker; the start then abandons the gate and forgets the
        // admission.
        if (r.generation != in.generation || r.session_id != in.session_id ||
            r.start_reservation != GifPendingStart::Encoder || !bind_render_worker(coordinator, cont, previous, id).ok())
          return false;
        // The reservation is cleared and the record installed under one lock hold, so busy() stays
        // true throughout.
        r.start_reservation = GifPendingStart::None;
        // noted holds no thread or registration; attach_registration compares only its identity
        // fields.
        noted.worker_id = id;
        noted.run_id = in.generation;
        noted.session_id = in.session_id;
        noted.is_render = true;
        GifWorkerRecord record = noted;
        record.render = control;
        r.worker = std::move(record);
        return true;
      });
  if (!started.ok()) {
    failed_encoder_start(r, in, started.error());
    return Err{started.error()};
  }
  auto guard = r.mutex.lock();
  // The registration is attached only if a commit has not already dropped this worker's record.
  attach_registration(r.worker, noted, std::move(started).value());
  return {};
}

Result<std::string> finish_gif_recording(const GifServices& services, GifRecorderInner& r,
                                         capture::CaptureCoordinator& coordinator,
                                         const capture::LegacyCaptureContinuation& cont) {
  if (auto s = commit_gif_worker_outcome(r, *services.registry); !s.ok()) return Err{s.error()};
  bool to_wait = false;
  {
    auto guard = r.mutex.lock();
    // A result left by an earlier stop that timed out or failed is collected without starting
    // anything.
    to_wait = r.encode_result.has_value();
  }
  if (!to_wait) {
    auto snapshot = gif_worker_snapshot(r);
    to_wait = snapshot && snapshot->is_render;
  }
  if (to_wait) return wait_for_gif_encoding(services, r, services.encode_limit);

  auto in = take_gif_encoding_input(services, r);
  if (!in.ok()) return Err{in.error()};
  // The session's pending worker, the capture loop's, is the one the encoder replaces in the
  // binding.
  auto pending = session_pending_worker(coordinator, cont);
  if (!pending.ok()) {
    // The frames are already handed over, so the reservation is rolled back before answering.
    failed_encoder_start(r, *in, pending.error().text());
    return Err_text(pending.error().text());
  }
  if (auto s = start_gif_encode_worker(services, r, coordinator, cont, *pending, *in); !s.ok()) return Err{s.error()};
  return wait_for_gif_encoding(services, r, services.encode_limit);
}

}  // namespace

Result<std::string> stop_gif_recording(const GifServices& services, GifRecorderInner& r,
                                       capture::CaptureCoordinator& coordinator,
                                       const capture::LegacyCaptureContinuation& cont) {
  {
    auto guard = r.mutex.lock();
    // A stop for another request or session is refused before anything changes.
    if (auto s = check_gif_continuation(r, cont); !s.ok()) return Err{s.error()};
  }
  if (services.trace) services.trace("gif.native.stop_entered", std::nullopt);
  Result<std::string> result = finish_gif_recording(services, r, coordinator, cont);

  // The coordinator learns who still holds the session.
  if (auto snapshot = gif_worker_snapshot(r)) {
    if (!result.ok()) {
      // A worker still held after a failed stop is parked with the coordinator.
      auto parked = services.mark_pending(coordinator, cont, snapshot->worker_id, 1);
      if (!parked.ok()) return Err_text(parked.error().text());
    }
  } else if (auto settled = settle_gif_pending_worker_when_idle(r, coordinator, cont); !settled.ok()) {
    // A worker parked by an earlier stop is the coordinator's watch's to
    // settle; the animation in hand still goes to the page.
    bool parked_earlier = settled.error().kind() == capture::CaptureCoordinatorError::Kind::PendingWorkerInProgress;
    if (!(result.ok() && parked_earlier)) return Err_text(settled.error().text());
  }
  // Only the data URL's length is traced, never its text.
  if (services.trace)
    services.trace("gif.native.stop_finished", result.ok()
                                                   ? "result=ok data_url_chars=" + std::to_string(result->size())
                                                   : "result=error error=" + result.error());
  return result;
}

}  // namespace qv::recording
