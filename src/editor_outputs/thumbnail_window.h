#pragma once
// The floating thumbnail after a capture: one window, "thumbnail", at the
// bottom-right corner of the primary monitor, rebuilt on every show.

#include "base/result.h"
#include "platform/screen.h"
#include "shell/app.h"

namespace qv::editor_outputs {

inline constexpr const char* kThumbnailLabel = "thumbnail";
inline constexpr double kThumbnailWidth = 560;
inline constexpr double kThumbnailHeight = 120;

// Logical position of the window's top-left corner on that monitor.
shell::LogicalPosition thumbnail_position(const platform::ToolkitMonitor& monitor);

Status show_thumbnail_window(shell::App& app, platform::ScreenService& screen);

}  // namespace qv::editor_outputs
