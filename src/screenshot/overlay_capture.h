#pragma once
// Freezing the screen for the region overlays: every monitor (or one chosen
// monitor) is captured once, after letting the compositor finish its frame,
// into records that carry the image, the overlay window's label and the
// monitor's geometry in physical and logical units. The bodies run on a
// capture worker thread; they take no lock and touch no store.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace qv::screenshot {

inline constexpr size_t kMaxOverlayMonitors = 8;

// The monitor in physical pixels of the virtual desktop.
struct OverlayMonitorGeometry {
  uint32_t id = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
};

struct OverlayMonitorCapture {
  std::string label;           // "region-overlay-<i>", or "region-overlay" for one monitor
  std::string image_data_url;  // "data:image/png;base64,..."
  double logical_x = 0;        // physical values divided by the usable scale factor
  double logical_y = 0;
  double logical_width = 0;
  double logical_height = 0;
  OverlayMonitorGeometry monitor;
};

// Waits at most 100 ms for the compositor flush (which runs on a thread of
// its own that nobody joins), writes a warning when it did not finish, then
// pauses 10 ms. Never fails.
void flush_dwm_with_timeout(const std::shared_ptr<platform::ScreenService>& screen,
                            std::chrono::milliseconds wait = std::chrono::milliseconds(100));

// One record per monitor in the order of list_monitors_with_dpi (1 to 8), or
// one error text; never a partial list.
Result<std::vector<OverlayMonitorCapture>> capture_monitors_on_worker(
    const std::shared_ptr<platform::ScreenService>& screen);

// The record of the monitor with that id, labelled "region-overlay"; its
// factor is 1.0 when the scale listing fails or does not list it.
Result<OverlayMonitorCapture> capture_single_monitor_on_worker(const std::shared_ptr<platform::ScreenService>& screen,
                                                               uint32_t monitor_id);

}  // namespace qv::screenshot
