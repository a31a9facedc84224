#pragma once
// The top-level windows: the window manager's EWMH client list in stacking
// order when there is one, else the viewable children of the root. Every
// property is read with its own request, so a window that is destroyed while
// it is listed only loses the values that could no longer be read.

#include <vector>

#include "platform/screen.h"
#include "platform/x11/screen_x11_connection.h"

namespace qv::platform::x11 {

Result<std::vector<ScreenWindow>> list_windows(Connection& connection);

}  // namespace qv::platform::x11
