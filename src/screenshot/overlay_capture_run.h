#pragma once
// The overlay start-ups' freeze of the screen on a capture worker bound to
// the capture session: admission under the family of the continuation's
// action (a quick-markup capture binds its worker as a markup worker), the
// start gate, a 10-second wait, and the settlement with the session. The
// results are the records of overlay_capture.h; failures are plain texts.

#include <cstdint>
#include <vector>

#include "capture/session/capture_coordinator.h"
#include "screenshot/overlay_capture.h"
#include "shell/app.h"

namespace qv::screenshot {

inline constexpr const char* kOverlayMonitorCaptureLabel = "overlay-monitor-capture";
inline constexpr const char* kOverlaySingleMonitorCaptureLabel = "overlay-single-monitor-capture";

// Every monitor, for show_overlay_window_all_monitors.
Result<std::vector<OverlayMonitorCapture>> run_overlay_monitor_capture(const shell::AppPtr& app,
                                                                       capture::CaptureCoordinator& coordinator,
                                                                       const capture::CaptureContinuation& continuation);

// One monitor by id, for show_overlay_window_on_monitor.
Result<OverlayMonitorCapture> run_overlay_single_monitor_capture(const shell::AppPtr& app,
                                                                 capture::CaptureCoordinator& coordinator,
                                                                 const capture::CaptureContinuation& continuation,
                                                                 uint32_t monitor_id);

}  // namespace qv::screenshot
