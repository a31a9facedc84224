#pragma once
// Building the region-overlay windows on the main thread: one per monitor
// ("region-overlay-0" …) or the single "region-overlay". Each window starts
// hidden; its page shows it once the frozen image is painted. Every build
// records the window in the overlay registries and announces it with
// "overlay-activate".

#include <string>
#include <vector>

#include "overlay/overlay_registries.h"
#include "screenshot/overlay_capture.h"
#include "shell/app.h"

namespace qv::overlay {

using screenshot::OverlayMonitorCapture;

shell::WindowOptions overlay_window_options(const std::string& label, double x, double y, double width,
                                            double height);

// Main thread.
Result<std::vector<std::string>> build_overlay_window(shell::App& app, const std::vector<OverlayMonitorCapture>& records,
                                                      const CaptureContinuation& continuation, uint64_t generation);
Status build_single_monitor_overlay_window(shell::App& app, const OverlayMonitorCapture& record,
                                           const CaptureContinuation& continuation, uint64_t generation);

// From a command task: build_overlay_window on the main thread.
Result<std::vector<std::string>> build_monitor_overlays(shell::App& app, std::vector<OverlayMonitorCapture> records,
                                                        const CaptureContinuation& continuation, uint64_t generation);

}  // namespace qv::overlay
