#pragma once
// The scrolling capture's whole native state: one object behind one mutex,
// created at start-up and kept until exit. The start and the capture loop
// fill it, the stop and the cancel end it, and a finished worker's outcome
// reaches it only through commit_scroll_worker_outcome.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/poisonable_mutex.h"
#include "base/result.h"
#include "base/uuid.h"
#include "capture/session/capture_coordinator.h"
#include "capture/session/capture_types.h"
#include "recording/recorder_worker.h"
#include "recording/scroll_frame.h"

namespace qv::recording {

struct ScrollCaptureStatus {
  enum class State { Idle, Capturing, Stitching, Done, Error };
  State state = State::Idle;
  uint64_t elapsed_ms = 0;
  uint32_t frame_count = 0;
  uint32_t unique_frames = 0;
  uint32_t progress_pct = 0;
  std::string message;

  static ScrollCaptureStatus idle() { return {}; }
  static ScrollCaptureStatus capturing(uint64_t elapsed, uint32_t frames, uint32_t unique) {
    return {State::Capturing, elapsed, frames, unique, 0, {}};
  }
  static ScrollCaptureStatus stitching(uint32_t pct) { return {State::Stitching, 0, 0, 0, pct, {}}; }
  static ScrollCaptureStatus done() { return {State::Done, 0, 0, 0, 0, {}}; }
  static ScrollCaptureStatus error(std::string text) { return {State::Error, 0, 0, 0, 0, std::move(text)}; }
  bool is(State s) const { return state == s; }
  bool operator==(const ScrollCaptureStatus&) const = default;
};

// {"state": "idle"} and its siblings, the variant's fields in order.
Json to_json(const ScrollCaptureStatus& status);

// The capture loop ends with true when it saw the cancel flag.
using ScrollLoopEnd = bool;
using ScrollWorkerRecord = RecorderWorkerRecord<ScrollLoopEnd>;
using ScrollWorkerOutcome = WorkerTerminalOutcome<ScrollLoopEnd>;

enum class PendingStart { None, Capture, Stitch };

using SharedFlag = std::shared_ptr<std::atomic<bool>>;

struct ScrollCaptureInner {
  PoisonableMutex mutex;

  std::optional<ScrollWorkerRecord> worker;
  // The stitcher's PNG, or its failure text, until it is claimed.
  std::optional<Result<std::vector<uint8_t>, std::string>> stitch_outcome;
  std::vector<ScrollFrame> frames;
  std::optional<std::string> temp_path;
  ScrollCaptureStatus status;
  // Fresh cells for every run, so a flag set for an old run never reaches a new one.
  SharedFlag stop_flag = std::make_shared<std::atomic<bool>>(false);
  SharedFlag cancel_flag = std::make_shared<std::atomic<bool>>(false);
  uint64_t run_id = 0;
  Uuid session_id;
  SharedScrollFrames shared_frames;
  std::optional<Uuid> request_id;
  bool result_claimed = true;
  PendingStart pending_start = PendingStart::None;

  // A capture that must not be replaced by a new start.
  bool busy() const;
  void clear_flags() {
    stop_flag->store(false);
    cancel_flag->store(false);
  }
  // Frames, shared frames and both flags gone; status as given.
  void drop_frames(ScrollCaptureStatus next);
};

inline constexpr const char* kScrollContinuationMismatch = "Scroll capture continuation did not match the active session";

// Called with the state's lock held.
Status check_scroll_continuation(const ScrollCaptureInner& state, const capture::LegacyCaptureContinuation& cont);
Result<Uuid> require_scroll_continuation(const std::optional<Uuid>& request_id);
std::optional<WorkerSnapshot> worker_record_snapshot(ScrollCaptureInner& state);

// Settles the session's pending worker with the coordinator; nothing to do
// when the session names none.
capture::CaptureResult<bool> settle_pending_legacy_worker(capture::CaptureCoordinator& coordinator,
                                                          const capture::LegacyCaptureContinuation& cont);

// The worker the session names as pending for this continuation; nothing
// when it names none (a status read settled the capture loop's worker once
// it had ended by itself).
capture::CaptureResult<std::optional<Uuid>> session_pending_worker(capture::CaptureCoordinator& coordinator,
                                                                   const capture::LegacyCaptureContinuation& cont);
// Binds the worker that renders the result to the session: in place of the
// pending worker, or afresh when the session names none.
capture::CaptureResult<bool> bind_render_worker(capture::CaptureCoordinator& coordinator,
                                                const capture::LegacyCaptureContinuation& cont,
                                                const std::optional<Uuid>& previous, const Uuid& worker_id);

// The stop's, cancel's, status read's and start's settlement: only when the
// state holds neither a worker nor a worker start under way. A stop that is
// starting the stitcher is about to rebind the session's pending worker, and
// settling it in between would leave that start nothing to rebind. Checked
// and settled under the state's lock, which a start holds while it rebinds.
// False when nothing was settled.
capture::CaptureResult<bool> settle_pending_worker_when_idle(ScrollCaptureInner& state,
                                                             capture::CaptureCoordinator& coordinator,
                                                             const capture::LegacyCaptureContinuation& cont);

// The recording starts' session check (scroll and GIF): the continuation
// must name the active session, its action must be a recording's and the
// session must be capturing. Failures are the coordinator errors' texts.
Status check_recording_session(capture::CaptureCoordinator& coordinator,
                               const capture::LegacyCaptureContinuation& continuation);

// Applies a finished worker's outcome (see recorder_worker.h). Poisoned
// locks are used as found.
Status commit_scroll_worker_outcome(ScrollCaptureInner& state, capture::CaptureWorkerRegistry& registry);
void apply_scroll_terminal_outcome(ScrollCaptureInner& state, ScrollWorkerOutcome outcome);

// The capture clean-up's and the exit's stop: true when no worker is left
// and the state was reset (the continuation is kept).
bool stop_scroll_capture_for_cleanup(ScrollCaptureInner& state, capture::CaptureWorkerRegistry& registry);

// Deletes a file we wrote, ignoring failures.
void delete_result_file(const std::string& path);

}  // namespace qv::recording
