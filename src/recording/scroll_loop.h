#pragma once
// The capture loop of a scrolling capture: five times a second it grabs the
// region, keeps the frames that show something new, publishes its counters
// and ends when stopped, cancelled, superseded, or after 100 kept frames.
// The user scrolls; nothing here sends input.

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/result.h"
#include "capture/worker/capture_worker_thread.h"
#include "recording/scroll_services.h"
#include "recording/scroll_state.h"

namespace qv::recording {

inline constexpr uint32_t kScrollKeptFrameLimit = 100;

struct ScrollLoopContext {
  std::shared_ptr<ScrollCaptureInner> state;
  SharedFlag stop_flag;
  SharedFlag cancel_flag;
  uint64_t run_id = 0;
  Uuid session_id;
  Uuid request_id;
  capture::CaptureWorkerId worker_id;
  int32_t monitor_id = -1;  // -1: all monitors
  int32_t x = 0, y = 0;     // relative to the source's top-left corner
  uint32_t width = 0, height = 0;
  ScrollServices services;
};

// True when the loop ended on the cancel flag; failures are texts.
Result<ScrollLoopEnd> scroll_capture_worker_loop(const ScrollLoopContext& context,
                                                 const capture::CaptureWorkerStopFlag& registry_stop);

// The source a loop grabs from: one monitor, or the union of all of them.
struct ScrollSource {
  platform::ScreenRect bounds;  // desktop pixels
  std::vector<platform::ScreenRect> monitors;
};
Result<ScrollSource> scroll_source(const std::vector<platform::ScreenMonitor>& monitors, int32_t monitor_id);

// One frame: the region's crop of the source, grabbed monitor by monitor
// (only the part each monitor shows; gaps between monitors stay transparent
// black).
Result<ScrollFrame> grab_scroll_frame(platform::ScreenService& screen, const ScrollSource& source, int32_t x,
                                      int32_t y, uint32_t width, uint32_t height,
                                      std::string_view empty_crop_text = "Invalid crop region while capturing scroll frame");

}  // namespace qv::recording
