#pragma once
// Giving back what a capture session holds (its windows and frozen images, a
// quick-markup clipboard payload, an overrun worker, the borrowed focus). Each
// step that succeeds is ticked off in the reservation, so a failed run can be
// repeated without redoing the rest; the session goes only when all are done.
// It waits on windows and workers, so callers run it on the blocking pool;
// window work itself is sent to the main thread.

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
