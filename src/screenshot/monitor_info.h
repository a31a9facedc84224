#pragma once
// The monitor record the pages and the overlay code see.

#include <cstdint>
#include <string>

#include "base/json.h"
#include "platform/screen.h"

namespace qv::screenshot {

struct MonitorInfo {
  uint32_t id = 0;
  std::string name;
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool is_primary = false;
  double scale_factor = 1.0;
};

// Unreadable values take their defaults ("", 0, false); the factor is 1.0.
MonitorInfo monitor_info(const platform::ScreenMonitor& monitor);

// {"id", "name", "width", "height", "x", "y", "is_primary", "scale_factor"}; a
// factor that is not finite is written as null, a whole one as 1.0.
Json to_json(const MonitorInfo& monitor);

}  // namespace qv::screenshot
