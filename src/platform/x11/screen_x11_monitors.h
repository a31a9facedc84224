#pragma once
// Monitors from XRandR 1.5 (the active monitors, geometry in physical pixels,
// the primary flag, the name). A monitor's id is its name's atom, which stays
// the same while the server runs. Without RandR 1.5 the whole root is one
// monitor.

#include <vector>

#include "platform/screen.h"
#include "platform/x11/screen_x11_connection.h"

namespace qv::platform::x11 {

Result<std::vector<ScreenMonitor>> list_monitors(Connection& connection);

}  // namespace qv::platform::x11
