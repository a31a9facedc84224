#pragma once
// What the GIF recording reaches outside its own state: the worker
// registry, the clock, the screen, event delivery, the support trace, the
// coordinator's pending-worker watch and the encoder. The command arms build
// them from the application; tests build their own.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/json.h"
#include "base/result.h"
#include "capture/session/capture_coordinator.h"
#include "capture/worker/capture_worker_registry.h"
#include "platform/screen.h"
#include "recording/gif/gif_state.h"

namespace qv::recording {

struct GifServices {
  std::shared_ptr<capture::CaptureWorkerRegistry> registry;
  Clock* clock = &system_clock();
  std::function<Result<std::shared_ptr<platform::ScreenService>>()> screen;
  // Delivered to every page; failures are the sender's to ignore.
  std::function<void(const std::string& event, const Json& payload)> emit;
  // A support-trace line; failures are ignored.
  std::function<void(std::string_view event, const std::optional<std::string>& detail)> trace;
  // Parks a worker with its session and starts the coordinator's watch.
  std::function<capture::CaptureResult<bool>(capture::CaptureCoordinator&, const capture::LegacyCaptureContinuation&,
                                             const Uuid& worker_id, uint8_t flag)>
      mark_pending;
  // The encode worker's body: the GIF's bytes or the failure text.
  std::function<Result<std::vector<uint8_t>>(const std::vector<GifFrame>&, uint32_t fps)> encode;
  Clock::Duration encode_limit = std::chrono::seconds(120);
};

// The program's encoder over recorded frames.
Result<std::vector<uint8_t>> encode_gif_frames(const std::vector<GifFrame>& frames, uint32_t fps);

}  // namespace qv::recording
