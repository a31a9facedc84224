#pragma once
// The GIF frame loop: at the recording's frame rate it grabs the region,
// scales each frame to at most 960 pixels on its longer side, appends it to
// the recorder and keeps the status current, telling the pages once per
// recorded second ("recording-tick"). It ends on the stop or cancel flag, a
// registry stop, the time limit, or the first error.

#include <cstdint>
#include <memory>

#include "base/result.h"
#include "capture/worker/capture_worker_thread.h"
#include "recording/gif/gif_services.h"
#include "recording/gif/gif_state.h"

namespace qv::recording {

inline constexpr uint32_t kGifMaxSide = 960;

struct GifWorkerContext {
  std::shared_ptr<GifRecorderInner> recorder;
  GifFlag stop_flag;
  GifFlag cancel_flag;
  capture::CaptureWorkerId worker_id;
  uint64_t generation = 0;
  Uuid session_id;
  int32_t monitor_id = -1;  // negative: all monitors
  int32_t x = 0, y = 0;     // relative to the source's top-left corner
  uint32_t width = 0, height = 0;
  uint32_t fps = 10;
  uint32_t max_seconds = 10;
  GifServices services;
};

Result<GifLoopEnd> gif_capture_worker_loop(const GifWorkerContext& context,
                                           const capture::CaptureWorkerStopFlag& registry_stop);

// Milliseconds between frames: 1000 / fps, at least 1.
uint32_t gif_frame_interval_ms(uint32_t fps);

// The stored size of a frame: unchanged up to 960 a side, else the longer
// side brought to 960 and the other in proportion (halves rounded away from
// zero, at least 1).
std::pair<uint32_t, uint32_t> gif_scaled_size(uint32_t width, uint32_t height);

}  // namespace qv::recording
