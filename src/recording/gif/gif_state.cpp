/*
 * Shared helpers on the GIF recorder's state. They turn a status into JSON, check a page's
 * continuation against the active session, copy the worker record out from under the lock, and
 * settle the coordinator's pending worker only while the recorder is idle. A finished worker's
 * outcome goes through commit_gif_worker_outcome, which holds the recorder's lock while
 * commit_worker_outcome hands the outcome to apply_gif_terminal_outcome, so status, frames and the
 * encoder result change under that lock. The clean-up stop raises both flags and asks the registry
 * to stop the worker before it commits.
 */
#include "recording/gif/gif_state.h"

#include "recording/scroll_state.h"

namespace qv::recording {

Json to_json(const RecordingStatus& s) {
  using S = RecordingStatus::State;
  switch (s.state) {
    case S::Idle: return {{"state", "idle"}};
    case S::Recording: return {{"state", "recording"}, {"elapsed_ms", s.elapsed_ms}, {"frame_count", s.frame_count}};
    case S::Encoding: return {{"state", "encoding"}};
    case S::Done: return {{"state", "done"}};
    case S::Error: return {{"state", "error"}, {"message", s.message}};
  }
  // Reached only for a state value outside the enum; it is reported as idle.
  return {{"state", "idle"}};
}

Status check_gif_continuation(const GifRecorderInner& r, const capture::LegacyCaptureContinuation& cont) {
  // Any one difference fails with the same text: the wrong action, no request id recorded, another
  // request id, or another session.
  if (cont.action != capture::LegacyCaptureAction::Gif || !r.request_id || *r.request_id != cont.request_id ||
      r.session_id != cont.session_id)
    return Err_text(kGifContinuationMismatch);
  return {};
}

Result<Uuid> require_gif_continuation(const std::optional<Uuid>& request_id) {
  if (!request_id) return Err_text("GIF recording has no capture continuation");
  return *request_id;
}

// The three fields are copied under the lock, so a caller can wait on the registration afterwards
// without holding it.
std::optional<WorkerSnapshot> gif_worker_snapshot(GifRecorderInner& r) {
  auto guard = r.mutex.lock();
  if (!r.worker) return std::nullopt;
  return WorkerSnapshot{r.worker->is_render, r.worker->worker_id, r.worker->registry_handle};
}

capture::CaptureResult<bool> settle_gif_pending_worker_when_idle(GifRecorderInner& r,
                                                                 capture::CaptureCoordinator& coordinator,
                                                                 const capture::LegacyCaptureContinuation& cont) {
  auto guard = r.mutex.lock();
  // Answers false without touching the coordinator while a worker is recorded or a capture or
  // encoder start is reserved.
  if (r.worker || r.start_reservation != GifPendingStart::None) return false;
  return settle_pending_legacy_worker(coordinator, cont);
}

void apply_gif_terminal_outcome(GifRecorderInner& r, GifWorkerOutcome outcome) {
  // A capture loop's end: a failure or a cancel (by its reason or by the flag) drops the frames; a
  // time limit or stop keeps them with the status left as it was.
  if (auto* ended = std::get_if<GifWorkerOutcome::LoopEnded>(&outcome.value)) {
    if (!ended->result.ok()) {
      r.drop_frames();
      r.status = RecordingStatus::error(ended->result.error());
      r.clear_flags();
    } else if (*ended->result == GifLoopEnd::Cancelled || r.cancel_flag->load()) {
      r.drop_frames();
      r.status = RecordingStatus::idle();
      r.clear_flags();
    }
    // Otherwise the frames wait for the encoder.
    return;
  }
  // From here on this is the encoder's outcome, so the frames shared with it are released whatever
  // it produced.
  r.encode_input.reset();
  // A cancel raised during encoding throws the animation away; marking it claimed keeps busy()
  // from reporting it.
  if (r.cancel_flag->load()) {
    r.encode_result.reset();
    r.result_claimed = true;
    r.status = RecordingStatus::idle();
    r.clear_flags();
    return;
  }
  // An unclaimed result keeps busy() true until claim_gif_encoding_result takes it.
  r.result_claimed = false;
  if (auto* rendered = std::get_if<GifWorkerOutcome::Rendered>(&outcome.value)) {
    r.status = RecordingStatus::done();
    r.encode_result = std::move(rendered->bytes);
  } else {
    auto& failed = std::get<GifWorkerOutcome::Failed>(outcome.value);
    r.status = RecordingStatus::error(failed.text);
    r.encode_result = Err_text(std::move(failed.text));
  }
}

// The texts follow the order of CommitTexts: ownership mismatch, outcome not retained, empty
// encoder slot, empty capture slot.
constexpr CommitTexts kGifCommitTexts{
    capture::CaptureWorkerKind::Gif,
    "GIF worker terminal ownership did not match the active session",
    "GIF terminal outcome was not retained for commit",
    "GIF encoder exited without a result",
    "GIF capture exited without a result",
};

Status commit_gif_worker_outcome(GifRecorderInner& r, capture::CaptureWorkerRegistry& registry) {
  auto guard = r.mutex.lock();
  return commit_worker_outcome(r.worker, registry, kGifCommitTexts,
                               [&](GifWorkerOutcome outcome) { apply_gif_terminal_outcome(r, std::move(outcome)); });
}

bool stop_gif_recorder_for_cleanup(GifRecorderInner& r, capture::CaptureWorkerRegistry& registry) {
  std::optional<capture::CaptureWorkerId> noted;
  {
    auto guard = r.mutex.lock();
    // The cancel flag is raised with the stop flag, so a loop ending now is applied as a cancel
    // and its frames are dropped.
    r.cancel_flag->store(true);
    r.stop_flag->store(true);
    if (r.worker) noted = r.worker->worker_id;
  }
  // A refused stop request is ignored; a worker that has not finished yet is not retired by the
  // commit, and the answer is then false.
  if (noted) (void)registry.request_capture_worker_stop(*noted);
  (void)commit_gif_worker_outcome(r, registry);
  auto guard = r.mutex.lock();
  return !r.worker && r.start_reservation == GifPendingStart::None;
}

}  // namespace qv::recording
