#pragma once
// The toolkit's monitors and scale factors, read from GDK on the thread that
// runs GDK's main context (GDK is not thread-safe). A caller on another thread
// waits for the answer a bounded time, so a busy or absent main loop gives an
// empty list (every scale factor then counts as 1.0) instead of a hang.

#include <chrono>
#include <optional>
#include <vector>

#include "platform/screen.h"

namespace qv::platform::x11 {

struct GdkMonitors {
  std::vector<ToolkitMonitor> monitors;
  std::optional<ToolkitMonitor> primary;  // the one at (0, 0), else GDK's primary, else the first
};

std::optional<GdkMonitors> read_gdk_monitors(std::chrono::milliseconds wait = std::chrono::seconds(1));

}  // namespace qv::platform::x11
