#pragma once
// The screen service the commands use: the application's managed one when it
// manages one (tests manage a fake), else the display's own, opened once on
// first use and kept for the process. Which backend opens the display is
// decided where the application is wired.

#include <functional>
#include <memory>

#include "base/result.h"
#include "platform/screen.h"
#include "shell/app.h"

namespace qv::screenshot {

using ScreenOpener = std::function<Result<std::shared_ptr<platform::ScreenService>>()>;

// Set once at start-up, before any command runs.
void set_display_screen_opener(ScreenOpener opener);

Result<std::shared_ptr<platform::ScreenService>> screen_service(const shell::App* app);

}  // namespace qv::screenshot
