#pragma once
// The screen service on an X11 display.

#include <functional>
#include <memory>
#include <string>

#include "platform/screen.h"

namespace qv::platform {

struct X11ScreenOptions {
  std::string display;  // empty: $DISPLAY
  // Where the toolkit's monitors come from; empty: GDK on its main thread.
  std::function<std::vector<ToolkitMonitor>()> toolkit_monitors;
  std::function<std::optional<ToolkitMonitor>()> toolkit_primary;
};

Result<std::shared_ptr<ScreenService>> make_x11_screen(X11ScreenOptions options = {});

}  // namespace qv::platform
