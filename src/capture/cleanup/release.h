#pragma once
// The release of what a capture session owns: overlay and countdown windows
// with their frozen screenshots and the capture's own window, the clipboard
// payload of a quick-markup copy, an overrun capture worker, and the focus a
// quick markup took. Steps run in their fixed order; each success is recorded
// in the reservation, and the session is removed once every reserved step is
// done. Runs on the async runtime; window work goes to the main thread.

#include "capture/session/capture_coordinator.h"
#include "shell/app.h"

namespace qv::capture {

CaptureResult<ReleaseOutcome> cleanup_owned_capture_resources(const shell::AppPtr& app,
                                                              CaptureCoordinator& coordinator,
                                                              const CleanupPlan& plan);

// Stops a capture worker the way its action needs; true when the action's own
// worker state is clean.
bool stop_recording_worker_of_kind(const shell::AppPtr& app, CaptureCoordinator& coordinator, CaptureAction action,
                                   const Uuid& worker_id);

// "region-overlay" and "region-overlay-0" … "region-overlay-7".
const std::vector<std::string>& overlay_window_labels();

}  // namespace qv::capture
