#pragma once
// The countdown before a delayed capture: a small transparent window centred
// on the monitor under the cursor, whose page counts down and reports to the
// main page. The capture travels in the page address; nothing is kept here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/session/capture_coordinator.h"
#include "screenshot/monitor_info.h"
#include "shell/app.h"

namespace qv::countdown {

inline constexpr const char* kCountdownLabel = "countdown";
inline constexpr double kCountdownSide = 200;

std::string countdown_page_url(uint32_t seconds, const capture::CaptureContinuation& continuation);

// The factor of the cursor monitor's record in the scaled list when it is
// above 0; else the primary monitor's factor as given; else 1.
double countdown_scale_factor(const screenshot::MonitorInfo& cursor_monitor,
                              const Result<std::vector<screenshot::MonitorInfo>>& scaled,
                              const std::optional<double>& primary_factor);

// Top-left corner in logical pixels, centring the window on the monitor.
shell::LogicalPosition countdown_position(const screenshot::MonitorInfo& monitor, double scale);

shell::WindowOptions countdown_window_options(const std::string& url, shell::LogicalPosition position);

Status show_countdown_window(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator, uint32_t seconds,
                             const capture::CaptureContinuation& continuation);
Result<bool> close_countdown_window(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator,
                                    const capture::CaptureContinuation& continuation);

}  // namespace qv::countdown
