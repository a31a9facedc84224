#pragma once
// The GIF recording's operations as the commands run them: start, status,
// stop with the encoding and the hand-over of the animation, and cancel.
// Every failure is the text the page shows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "capture/session/capture_coordinator.h"
#include "recording/gif/gif_services.h"
#include "recording/gif/gif_state.h"
#include "recording/scroll_state.h"

namespace qv::recording {

struct GifRecordingRequest {
  std::optional<int32_t> monitor_id;
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
  std::optional<uint32_t> fps;
  std::optional<uint32_t> max_seconds;
};

// The start's clamps: fps 10 when absent, 1 to 20; seconds 10 when absent,
// 1 to 30; monitor -1 when absent.
struct GifRecordingSettings {
  int32_t monitor_id = -1;
  uint32_t fps = 10;
  uint32_t max_seconds = 10;
};
GifRecordingSettings clamp_gif_settings(const GifRecordingRequest& request);

Status start_gif_recording(const GifServices& services, const std::shared_ptr<GifRecorderInner>& recorder,
                           ScrollCaptureInner& scroll, capture::CaptureCoordinator& coordinator,
                           const capture::LegacyCaptureContinuation& continuation, const GifRecordingRequest& request);

Result<Json> get_recording_status(const GifServices& services, GifRecorderInner& recorder,
                                  capture::CaptureCoordinator& coordinator);

// "data:image/gif;base64," and the animation.
Result<std::string> stop_gif_recording(const GifServices& services, GifRecorderInner& recorder,
                                       capture::CaptureCoordinator& coordinator,
                                       const capture::LegacyCaptureContinuation& continuation);

Status cancel_gif_recording(const GifServices& services, GifRecorderInner& recorder,
                            capture::CaptureCoordinator& coordinator,
                            const capture::LegacyCaptureContinuation& continuation);

}  // namespace qv::recording
