/*
 * Monitor queries built on ScreenService: the plain list, the list with scale factors taken from
 * the toolkit's monitors, and the monitor under the cursor with a primary fallback. Each call
 * enumerates afresh and passes the enumeration error on unchanged.
 */
#include "screenshot/monitors.h"

#include <cmath>
#include <cstdlib>

namespace qv::screenshot {

// isnormal rejects zero, subnormals, infinities and NaN, and the > 0 test rejects negatives. So
// 0.0 and -2.0 become 1.0, while 1.5 stays 1.5.
double usable_scale_factor(double factor) { return std::isnormal(factor) && factor > 0 ? factor : 1.0; }

Result<std::vector<MonitorInfo>> get_monitors(platform::ScreenService& screen) {
  auto monitors = screen.monitors();
  if (!monitors.ok()) return Err{monitors.error()};
  std::vector<MonitorInfo> out;
  for (const auto& m : *monitors) out.push_back(monitor_info(m));
  return out;
}

Result<std::vector<MonitorInfo>> list_monitors_with_dpi(platform::ScreenService& screen) {
  // The toolkit list is read first and yields no error, so an empty list just leaves every factor
  // at 1.0.
  std::vector<platform::ToolkitMonitor> toolkit = screen.toolkit_monitors();
  auto monitors = screen.monitors();
  if (!monitors.ok()) return Err{monitors.error()};
  std::vector<MonitorInfo> out;
  for (const auto& m : *monitors) {
    MonitorInfo info = monitor_info(m);
    for (const auto& t : toolkit) {
      // Monitors are matched by origin within 9 pixels on both axes, and the first toolkit entry
      // that matches wins. The factor is copied as given, not passed through usable_scale_factor.
      // For example, a toolkit monitor at (64, 0) with 2.0 gives monitor B its factor of 2.0.
      if (std::llabs(int64_t(t.x) - info.x) <= 9 && std::llabs(int64_t(t.y) - info.y) <= 9) {
        info.scale_factor = t.scale_factor;
        break;
      }
    }
    out.push_back(std::move(info));
  }
  return out;
}

Result<MonitorInfo> monitor_under_cursor(platform::ScreenService& screen) {
  auto monitors = screen.monitors();
  if (!monitors.ok()) return Err{monitors.error()};
  auto cursor = screen.cursor_position();
  // The cursor error's own text is replaced by this fixed text.
  if (!cursor.ok()) return Err_text("Failed to get cursor position");
  // The cursor and the monitors are both physical pixels here, so they are
  // compared as they are; no scale factor enters the test.
  for (const auto& m : *monitors) {
    MonitorInfo info = monitor_info(m);
    // Both the cursor and the edges are compared in 64 bits, so x + width cannot overflow.
    int64_t cx = cursor->x, cy = cursor->y;
    if (info.x <= cx && cx < int64_t(info.x) + info.width && info.y <= cy && cy < int64_t(info.y) + info.height)
      return info;
  }
  // Used only when no rectangle holds the cursor; a list without a primary monitor then ends in
  // "No monitor found".
  for (const auto& m : *monitors)
    if (m.primary.value_or(false)) return monitor_info(m);
  return Err_text("No monitor found");
}

Result<std::optional<platform::ToolkitMonitor>> primary_monitor(platform::ScreenService& screen) {
  return screen.toolkit_primary_monitor();
}

}  // namespace qv::screenshot
