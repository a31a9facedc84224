/*
 * Converts physical desktop coordinates to a monitor's logical pixels by dividing by the scale
 * factor. Every placement value is then measured in those logical units. The toolbar is clamped so
 * it keeps kEdgeMargin inside the monitor even when its preferred spot falls outside.
 */
#include "recording/chrome_placement.h"

#include <algorithm>
#include <cmath>

namespace qv::recording {
namespace {

constexpr double kEdgeMargin = 8;
constexpr double kRegionGap = 12;
constexpr double kBar = 2;

}  // namespace

const screenshot::MonitorInfo* monitor_for_point(const std::vector<screenshot::MonitorInfo>& monitors, double x,
                                                 double y) {
  if (monitors.empty()) return nullptr;
  for (const auto& m : monitors)
    if (m.x <= x && x < double(m.x) + m.width && m.y <= y && y < double(m.y) + m.height) return &m;
  for (const auto& m : monitors)
    if (m.is_primary) return &m;
  return &monitors.front();
}

// std::isnormal rejects zero, subnormals, infinity and NaN. The test for > 0 rejects negatives, so
// the callers' divisions stay finite.
bool usable_scale(double factor) { return factor > 0 && std::isnormal(factor); }

shell::LogicalPosition toolbar_position(const screenshot::MonitorInfo& m, double s, const PhysicalRegion& r,
                                        double w) {
  const double h = kToolbarHeight;
  const double left = m.x / s, right = m.x / s + m.width / s, top = m.y / s, bottom = m.y / s + m.height / s;
  double x = r.x / s + (r.width / s) / 2 - w / 2;
  // The max keeps std::clamp's upper bound at or above its lower bound. When the toolbar is wider
  // than the monitor, it is pinned to the left margin instead of breaking clamp's precondition.
  x = std::clamp(x, left + kEdgeMargin, std::max(left + kEdgeMargin, right - w - kEdgeMargin));
  double y = 0;
  const double below = r.y / s + r.height / s + kRegionGap;
  // Example, on a 1080-tall monitor at scale 1 with a region ending at 1020: below is 1032, and
  // 1032 + 52 = 1084 exceeds 1072. The toolbar therefore tries the space above the region next.
  if (below + h <= bottom - kEdgeMargin) {
    y = below;
  } else if (const double above = r.y / s - kRegionGap - h; above >= top + kEdgeMargin) {
    y = above;
  } else {
    y = bottom - kEdgeMargin - h;
  }
  y = std::clamp(y, top + kEdgeMargin, std::max(top + kEdgeMargin, bottom - kEdgeMargin - h));
  return {x, y};
}

std::vector<LogicalRect> border_rects(const PhysicalRegion& r, double s) {
  // Each bar is kBar thick. The top and bottom bars are widened by kBar on both sides so they also
  // cover the corners.
  const double x = r.x / s, y = r.y / s, w = r.width / s, h = r.height / s;
  return {
      {{x - kBar, y - kBar}, {w + 2 * kBar, kBar}},
      {{x - kBar, y + h}, {w + 2 * kBar, kBar}},
      {{x - kBar, y}, {kBar, h}},
      {{x + w, y}, {kBar, h}},
  };
}

}  // namespace qv::recording
