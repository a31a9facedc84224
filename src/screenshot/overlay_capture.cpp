/*
 * Freezes the screen for overlays. The compositor is first flushed on a detached thread with a
 * bounded wait. Then the monitors are listed with their scale factors, and each one is captured as
 * a PNG data URL. Each record holds the overlay label, the image, the physical geometry, and
 * logical geometry equal to the physical values divided by the usable factor. Every body returns
 * either a complete result or one error text.
 */
#include "screenshot/overlay_capture.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "screenshot/image_captures.h"
#include "screenshot/monitors.h"

namespace qv::screenshot {
namespace {

// Shared by shared_ptr between the waiting thread and the flush thread, so it outlives whichever
// of them finishes last.
struct FlushSignal {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
};

// Divides by the usable factor, never the raw one, so a 0 or NaN factor yields the physical
// values. For example, x = 64 with factor 2.0 gives logical_x 32.
OverlayMonitorCapture make_record(std::string label, std::string url, const OverlayMonitorGeometry& g, double factor) {
  double s = usable_scale_factor(factor);
  return {std::move(label), std::move(url), double(g.x) / s, double(g.y) / s, double(g.width) / s,
          double(g.height) / s, g};
}

}  // namespace

void flush_dwm_with_timeout(const std::shared_ptr<platform::ScreenService>& screen, std::chrono::milliseconds wait) {
  // The thread holds its own copies of screen and signal, so a flush that returns after the
  // timeout still writes to live objects.
  auto signal = std::make_shared<FlushSignal>();
  // A flush that never returns keeps only this thread busy.
  std::thread([screen, signal] {
    screen->flush_compositor();
    {
      std::lock_guard lock(signal->mutex);
      signal->finished = true;
    }
    signal->done.notify_all();
  }).detach();
  bool finished;
  {
    std::unique_lock lock(signal->mutex);
    // The predicate covers a flush that finished before the wait began and any spurious wake-up.
    finished = signal->done.wait_for(lock, wait, [&] { return signal->finished; });
  }
  if (!finished)
    std::fprintf(stderr, "[overlay] DwmFlush timed out after %lldms; continuing with overlay prep\n",
                 static_cast<long long>(wait.count()));
  // The 10 ms pause is taken in both cases, after a finished flush and after a timeout.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

Result<std::vector<OverlayMonitorCapture>> capture_monitors_on_worker(
    const std::shared_ptr<platform::ScreenService>& screen) {
  flush_dwm_with_timeout(screen);
  auto listed = list_monitors_with_dpi(*screen);
  if (!listed.ok()) return Err{listed.error()};
  // Two enumerations run: listed gives the order, ids, geometry and factors, while monitors is the
  // list that capture_monitor_data_url searches by id.
  auto monitors = screen->monitors();
  if (!monitors.ok()) return Err{monitors.error()};
  size_t n = listed->size();
  if (n == 0) return Err_text("No monitors found");
  // More than kMaxOverlayMonitors (8) monitors fails before any capture runs.
  if (n > kMaxOverlayMonitors)
    return Err_text("Too many monitors (" + std::to_string(n) + "). Max supported is " +
                    std::to_string(kMaxOverlayMonitors));
  std::vector<OverlayMonitorCapture> out;
  for (size_t i = 0; i < n; ++i) {
    const MonitorInfo& m = (*listed)[i];
    // The first failed capture discards all earlier records and returns only its error.
    auto url = capture_monitor_data_url(*screen, *monitors, m.id);
    if (!url.ok()) return Err{url.error()};
    out.push_back(make_record("region-overlay-" + std::to_string(i), std::move(*url),
                              {m.id, m.width, m.height, m.x, m.y}, m.scale_factor));
  }
  return out;
}

Result<OverlayMonitorCapture> capture_single_monitor_on_worker(const std::shared_ptr<platform::ScreenService>& screen,
                                                               uint32_t monitor_id) {
  flush_dwm_with_timeout(screen);
  auto monitors = screen->monitors();
  if (!monitors.ok()) return Err{monitors.error()};
  const platform::ScreenMonitor* found = nullptr;
  for (const auto& m : *monitors)
    if (m.id == monitor_id) {
      found = &m;
      break;
    }
  if (!found) return Err_text("Monitor not found");
  MonitorInfo info = monitor_info(*found);
  double factor = 1.0;
  // A failed factor listing is ignored here; the factor then stays 1.0 instead of failing the
  // capture.
  if (auto listed = list_monitors_with_dpi(*screen); listed.ok())
    for (const auto& m : *listed)
      if (m.id == monitor_id) {
        factor = m.scale_factor;
        break;
      }
  auto url = capture_monitor_data_url(*screen, *monitors, monitor_id);
  if (!url.ok()) return Err{url.error()};
  // The geometry comes from the enumerated monitor, and only the factor comes from the listing.
  return make_record("region-overlay", std::move(*url), {monitor_id, info.width, info.height, info.x, info.y},
                     factor);
}

}  // namespace qv::screenshot
