#pragma once
// What the scrolling capture reaches outside its own state: the worker
// registry, the clock, the screen, event delivery, the folder for large
// results and the coordinator's pending-worker watch. The command arms build
// them from the application; tests build their own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/json.h"
#include "base/result.h"
#include "capture/session/capture_coordinator.h"
#include "capture/worker/capture_worker_registry.h"
#include "platform/screen.h"
#include "recording/scroll_frame.h"

namespace qv::recording {

struct ScrollServices {
  std::shared_ptr<capture::CaptureWorkerRegistry> registry;
  Clock* clock = &system_clock();
  std::function<Result<std::shared_ptr<platform::ScreenService>>()> screen;
  // Delivered to every page; failures are the sender's to ignore.
  std::function<void(const std::string& event, const Json& payload)> emit;
  std::function<Result<std::filesystem::path>()> temp_dir;
  // Parks a worker with its session and starts the coordinator's watch.
  std::function<capture::CaptureResult<bool>(capture::CaptureCoordinator&, const capture::LegacyCaptureContinuation&,
                                             const Uuid& worker_id, uint8_t flag)>
      mark_pending;
  // The stitch worker's body.
  std::function<Result<std::vector<uint8_t>>(const std::vector<ScrollFrame>&)> stitch;
  int64_t process_id = 0;
};

}  // namespace qv::recording
