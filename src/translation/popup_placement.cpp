/*
 * Computes the popup's logical position and size. place_popup settles the size first: 440 by 450,
 * or the remembered size held to 300–800 wide and 200–900 high. It then centres the popup without
 * a region, puts it at the remembered position when there is one, and otherwise places it beside
 * the region. Each placement picks one monitor, turns its physical rectangle into logical pixels
 * with that monitor's scale, shrinks the size to fit, and clamps the position inside the margins.
 * With no monitors the size is kept and the position is (40, 40), or the remembered point
 * unchanged.
 */
#include "translation/popup_placement.h"

#include <algorithm>
#include <cmath>

namespace qv::translation {
namespace {

constexpr double kMargin = 8;
constexpr double kEdge = 16;   // both margins together
constexpr double kGap = 12;    // between the region and the popup

struct LogicalRect {
  double left, top, right, bottom;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

// isnormal rules out zero, subnormals, infinities and NaN, and the sign test rules out negative
// factors.
bool usable(double factor) { return factor > 0 && std::isnormal(factor) && std::isfinite(factor); }

double scale_of(const screenshot::MonitorInfo& m, const PopupScreen& screen) {
  if (usable(m.scale_factor)) return m.scale_factor;
  if (screen.primary_scale && usable(*screen.primary_scale)) return *screen.primary_scale;
  return 1.0;
}

// A monitor of 2880 by 1620 at scale 1.5 gives 0, 0, 1920, 1080.
LogicalRect logical_rect(const screenshot::MonitorInfo& m, double s) {
  double left = m.x / s, top = m.y / s;
  return {left, top, left + m.width / s, top + m.height / s};
}

shell::LogicalSize fitted(shell::LogicalSize size, const LogicalRect& r) {
  return {std::min(size.width, r.width() - kEdge), std::min(size.height, r.height() - kEdge)};
}

shell::LogicalPosition clamped(shell::LogicalPosition p, shell::LogicalSize size, const LogicalRect& r) {
  // The inner max keeps the upper bound from falling below the lower one, so a popup wider than
  // the space sits at the low margin. On a 1920-wide monitor a 440-wide popup gets x from 8 to
  // 1472.
  auto into = [](double v, double low, double high) { return std::max(low, std::min(v, std::max(low, high))); };
  return {into(p.x, r.left + kMargin, r.right - size.width - kMargin),
          into(p.y, r.top + kMargin, r.bottom - size.height - kMargin)};
}

double squared_distance(shell::LogicalPosition p, const LogicalRect& r) {
  auto axis = [](double v, double low, double high) { return v < low ? low - v : (v > high ? v - high : 0.0); };
  double dx = axis(p.x, r.left, r.right), dy = axis(p.y, r.top, r.bottom);
  return dx * dx + dy * dy;
}

const screenshot::MonitorInfo* primary_or_first(const std::vector<screenshot::MonitorInfo>& monitors) {
  for (const auto& m : monitors)
    if (m.is_primary) return &m;
  // Requires a non-empty list; each caller checks for that first.
  return &monitors.front();
}

PopupGeometry at_remembered(shell::LogicalPosition point, shell::LogicalSize size, const PopupScreen& screen) {
  const auto& monitors = screen.monitors;
  if (monitors.empty()) return {point, size};
  const screenshot::MonitorInfo* chosen = nullptr;
  for (const auto& m : monitors) {
    auto r = logical_rect(m, scale_of(m, screen));
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
      chosen = &m;
      break;
    }
  }
  if (!chosen) {
    double best = 0;
    for (const auto& m : monitors) {
      double d = squared_distance(point, logical_rect(m, scale_of(m, screen)));
      // Strict less-than keeps the earlier monitor when two distances tie.
      if (!chosen || d < best) {
        chosen = &m;
        best = d;
      }
    }
  }
  auto r = logical_rect(*chosen, scale_of(*chosen, screen));
  size = fitted(size, r);
  return {clamped(point, size, r), size};
}

PopupGeometry beside_region(const PopupRegion& region, shell::LogicalSize size, const PopupScreen& screen) {
  const auto& monitors = screen.monitors;
  if (monitors.empty()) return {{40, 40}, size};
  // The centre is computed in 64 bits, so a large coordinate plus half the width cannot overflow.
  // Region 100, 200, 300, 50 has its centre at 250, 225.
  int64_t cx = int64_t{region.x} + region.width / 2, cy = int64_t{region.y} + region.height / 2;
  const screenshot::MonitorInfo* chosen = nullptr;
  for (const auto& m : monitors) {
    if (cx >= m.x && cx < int64_t{m.x} + m.width && cy >= m.y && cy < int64_t{m.y} + m.height) {
      chosen = &m;
      break;
    }
  }
  if (!chosen) chosen = primary_or_first(monitors);
  double s = scale_of(*chosen, screen);
  auto r = logical_rect(*chosen, s);
  size = fitted(size, r);
  // For that region on a 1920 by 1080 monitor: x = 100 + 150 − 220 = 30 and below = 250 + 12 =
  // 262, which fits because 262 + 450 ≤ 1072.
  double x = region.x / s + (region.width / s) / 2 - size.width / 2;
  double below = region.y / s + region.height / s + kGap;
  double y = below;
  // When below does not fit, try above; if that also crosses the top margin, pin the popup to the
  // bottom. For region 0, 100, 300, 900, above is −362, so y = 1080 − 450 − 8 = 622.
  if (below + size.height > r.bottom - kMargin) {
    double above = region.y / s - size.height - kGap;
    y = above >= r.top + kMargin ? above : r.bottom - size.height - kMargin;
  }
  return {clamped({x, y}, size, r), size};
}

PopupGeometry centred(shell::LogicalSize size, const PopupScreen& screen) {
  const auto& monitors = screen.monitors;
  if (monitors.empty()) return {{40, 40}, size};
  const screenshot::MonitorInfo* chosen = nullptr;
  if (screen.cursor_monitor)
    for (const auto& m : monitors)
      if (m.id == *screen.cursor_monitor) {
        chosen = &m;
        break;
      }
  if (!chosen) chosen = primary_or_first(monitors);
  auto r = logical_rect(*chosen, scale_of(*chosen, screen));
  size = fitted(size, r);
  return {clamped({r.left + (r.width() - size.width) / 2, r.top + (r.height() - size.height) / 2}, size, r), size};
}

}  // namespace

PopupGeometry place_popup(const PopupRegion& region, const PopupMemory& memory, const PopupScreen& screen) {
  shell::LogicalSize size{440, 450};
  if (memory.size) size = {std::min(800.0, std::max(300.0, memory.size->width)), std::min(900.0, std::max(200.0, memory.size->height))};
  // Without a region the popup is centred even when a position is remembered.
  if (!region.present()) return centred(size, screen);
  if (memory.position) return at_remembered(*memory.position, size, screen);
  return beside_region(region, size, screen);
}

}  // namespace qv::translation
