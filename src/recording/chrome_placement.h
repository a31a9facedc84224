#pragma once
// Where the recording chrome goes: the toolbar next to the recorded region
// (below it, else above it, else inside the bottom of the monitor) and four
// thin bars around it. Regions come in physical desktop pixels; the results
// are logical pixels of the monitor that holds the region's centre.

#include <optional>
#include <vector>

#include "base/result.h"
#include "screenshot/monitor_info.h"
#include "shell/geometry.h"

namespace qv::recording {

struct PhysicalRegion {
  double x = 0, y = 0, width = 0, height = 0;
};

struct LogicalRect {
  shell::LogicalPosition position;
  shell::LogicalSize size;
};

// The first monitor holding the point (left and top edges inclusive), else
// the first primary one, else the first; nothing for an empty list.
const screenshot::MonitorInfo* monitor_for_point(const std::vector<screenshot::MonitorInfo>& monitors, double x,
                                                 double y);

inline constexpr double kRecordingToolbarWidth = 320;
inline constexpr double kScrollingToolbarWidth = 400;
inline constexpr double kToolbarHeight = 52;

shell::LogicalPosition toolbar_position(const screenshot::MonitorInfo& monitor, double scale,
                                        const PhysicalRegion& region, double toolbar_width);

// Top, bottom, left, right: 2 px bars just outside the region.
std::vector<LogicalRect> border_rects(const PhysicalRegion& region, double scale);

// A scale factor that can divide: positive and normal.
bool usable_scale(double factor);

}  // namespace qv::recording
