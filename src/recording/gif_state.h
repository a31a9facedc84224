#pragma once
// The GIF recorder's state as far as the scrolling capture must see it: the
// two recordings exclude each other, so a scroll start asks whether a GIF
// recording is busy. The GIF recording fills in the rest.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/poisonable_mutex.h"
#include "base/result.h"
#include "recording/recorder_worker.h"

namespace qv::recording {

enum class GifLoopEnd { TimeLimit, Stopped, Cancelled };

struct GifRecordingStatus {
  enum class State { Idle, Recording, Encoding, Done, Error };
  State state = State::Idle;
  std::string message;
};

enum class GifPendingStart { None, Capture, Encoder };

struct GifRecorderInner {
  PoisonableMutex mutex;
  std::optional<RecorderWorkerRecord<GifLoopEnd>> worker;
  std::optional<Result<std::vector<uint8_t>, std::string>> encode_result;
  bool result_claimed = true;
  GifPendingStart start_reservation = GifPendingStart::None;
  GifRecordingStatus status;

  bool busy() const {
    using S = GifRecordingStatus::State;
    return worker.has_value() || start_reservation != GifPendingStart::None || (encode_result && !result_claimed) ||
           status.state == S::Recording || status.state == S::Encoding;
  }
};

// The capture clean-up's and the exit's stop: true when no GIF worker is
// left.
bool stop_gif_recorder_for_cleanup(GifRecorderInner& recorder, capture::CaptureWorkerRegistry& registry);

}  // namespace qv::recording
