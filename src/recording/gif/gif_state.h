#pragma once
// The GIF recorder's whole native state: one object behind one mutex,
// created at start-up and kept until exit. The start and the frame loop fill
// it, the stop hands its frames to the encoder and claims the animation, the
// cancel throws everything away; a finished worker's outcome reaches it only
// through commit_gif_worker_outcome.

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

namespace qv::recording {

// One recorded frame, cropped and scaled: width × height × 4 bytes of RGBA.
struct GifFrame {
  std::vector<uint8_t> pixels;
  uint32_t width = 0;
  uint32_t height = 0;
};
// Handed to the encoder without copying a pixel; nobody changes it while shared.
using SharedGifFrames = std::shared_ptr<const std::vector<GifFrame>>;

struct RecordingStatus {
  enum class State { Idle, Recording, Encoding, Done, Error };
  State state = State::Idle;
  uint64_t elapsed_ms = 0;
  uint32_t frame_count = 0;
  std::string message;

  static RecordingStatus idle() { return {}; }
  static RecordingStatus recording(uint64_t elapsed, uint32_t frames) { return {State::Recording, elapsed, frames, {}}; }
  static RecordingStatus encoding() { return {State::Encoding, 0, 0, {}}; }
  static RecordingStatus done() { return {State::Done, 0, 0, {}}; }
  static RecordingStatus error(std::string text) { return {State::Error, 0, 0, std::move(text)}; }
  bool is(State s) const { return state == s; }
  bool operator==(const RecordingStatus&) const = default;
};

// {"state": "recording", "elapsed_ms": …, "frame_count": …} and its siblings.
Json to_json(const RecordingStatus& status);

enum class GifLoopEnd { TimeLimit, Stopped, Cancelled };
using GifWorkerRecord = RecorderWorkerRecord<GifLoopEnd>;
using GifWorkerOutcome = WorkerTerminalOutcome<GifLoopEnd>;

enum class GifPendingStart { None, Capture, Encoder };

using GifFlag = std::shared_ptr<std::atomic<bool>>;

struct GifRecorderInner {
  PoisonableMutex mutex;
  std::optional<GifWorkerRecord> worker;
  // The encoder's GIF bytes, or its failure text, until claimed.
  std::optional<Result<std::vector<uint8_t>, std::string>> encode_result;
  std::vector<GifFrame> frames;
  RecordingStatus status;
  // Fresh cells for every recording, so a flag meant for an old worker never
  // reaches a new one.
  GifFlag stop_flag = std::make_shared<std::atomic<bool>>(false);
  GifFlag cancel_flag = std::make_shared<std::atomic<bool>>(false);
  uint64_t generation = 0;
  Uuid session_id;
  SharedGifFrames encode_input;
  uint32_t fps = 10;
  std::optional<Uuid> request_id;
  bool result_claimed = false;
  GifPendingStart start_reservation = GifPendingStart::None;

  // A recording that a new start must not replace.
  bool busy() const {
    using S = RecordingStatus::State;
    return worker.has_value() || start_reservation != GifPendingStart::None || (encode_result && !result_claimed) ||
           status.is(S::Recording) || status.is(S::Encoding);
  }
  // The cancel flag is set first and cleared last: a worker that sees the
  // stop flag alone never mistakes a cancel for a stop.
  void clear_flags() {
    stop_flag->store(false);
    cancel_flag->store(false);
  }
  void drop_frames() {
    frames.clear();
    frames.shrink_to_fit();
    encode_input.reset();
  }
};

inline constexpr const char* kGifContinuationMismatch = "GIF capture continuation did not match the active session";

// Called with the recorder's lock held.
Status check_gif_continuation(const GifRecorderInner& recorder, const capture::LegacyCaptureContinuation& cont);
Result<Uuid> require_gif_continuation(const std::optional<Uuid>& request_id);
std::optional<WorkerSnapshot> gif_worker_snapshot(GifRecorderInner& recorder);

// Settles the session's pending worker, but only while the recorder holds no
// worker and no worker start is under way (see the scroll twin).
capture::CaptureResult<bool> settle_gif_pending_worker_when_idle(GifRecorderInner& recorder,
                                                                 capture::CaptureCoordinator& coordinator,
                                                                 const capture::LegacyCaptureContinuation& cont);

// Applies a finished worker's outcome (see recorder_worker.h). Poisoned
// locks are used as found.
Status commit_gif_worker_outcome(GifRecorderInner& recorder, capture::CaptureWorkerRegistry& registry);
void apply_gif_terminal_outcome(GifRecorderInner& recorder, GifWorkerOutcome outcome);

// The capture clean-up's and the exit's stop: raises both flags, asks the
// registry to stop the worker, commits its end, and answers true when no
// GIF worker is left.
bool stop_gif_recorder_for_cleanup(GifRecorderInner& recorder, capture::CaptureWorkerRegistry& registry);

}  // namespace qv::recording
