#pragma once
// Taking the overlays of a capture down, from an overlay page (its store entry
// proves it belongs to the capture) or from the main page (the capture session
// proves it is current, and every stored overlay must be of that capture).
// Both stop a running start-up, destroy every overlay window and empty the
// registries; both answer false when they refused.

#include "capture/session/capture_coordinator.h"
#include "overlay/overlay_registries.h"
#include "shell/app.h"

namespace qv::overlay {

Result<bool> close_overlay_window(shell::App& app, const std::string& caller, const std::string& label,
                                  const CaptureContinuation& continuation);
Result<bool> close_overlay_capture(shell::App& app, capture::CaptureCoordinator& coordinator,
                                   const CaptureContinuation& continuation);

}  // namespace qv::overlay
