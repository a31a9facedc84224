#pragma once
// Which monitors exist, their scale factors, and which one holds the cursor.
// Geometry is physical pixels of the virtual desktop throughout.

#include <optional>
#include <vector>

#include "platform/screen.h"
#include "screenshot/monitor_info.h"

namespace qv::screenshot {

// Every monitor with scale factor 1.0; the enumeration's error text unchanged.
Result<std::vector<MonitorInfo>> get_monitors(platform::ScreenService& screen);

// Every monitor with the factor of the first toolkit monitor whose position
// lies within 9 pixels on both axes (1.0 when none does).
Result<std::vector<MonitorInfo>> list_monitors_with_dpi(platform::ScreenService& screen);

// The monitor whose physical rectangle holds the physical cursor position
// (right and bottom edges excluded), else the first primary monitor; factor 1.0.
// "Failed to get cursor position", "No monitor found" or the enumeration's text.
Result<MonitorInfo> monitor_under_cursor(platform::ScreenService& screen);

// The toolkit's primary monitor (the one at the desktop's origin).
Result<std::optional<platform::ToolkitMonitor>> primary_monitor(platform::ScreenService& screen);

// The factor itself when it is a positive normal finite number, else 1.0.
double usable_scale_factor(double factor);

}  // namespace qv::screenshot
