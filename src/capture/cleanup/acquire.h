#pragma once
// acquire_capture opens every capture. Whatever the previous capture left
// unfinished (an end whose clean-up failed, a worker that outlived its
// deadline) is settled first, so one bad capture cannot block the next for
// good. The caller then gets a new session, the session already running its
// action, or "captureBusy".

#include <optional>
#include <string>

#include "capture/session/capture_coordinator.h"
#include "shell/app.h"

namespace qv::capture {

struct AcquireOutcome {
  enum class Status { Acquired, ExistingSession, CaptureBusy } status = Status::Acquired;
  CaptureLease lease;  // Acquired, ExistingSession; CaptureBusy: action, phase and label of the running session
};
Json to_json(const AcquireOutcome& outcome);

CaptureResult<AcquireOutcome> acquire_capture(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                              const Uuid& request_id, CaptureAction action);

// The pieces, for tests and for callers that reconcile on their own.
CaptureResult<bool> reconcile_pending_cleanup(const shell::AppPtr& app, CaptureCoordinator& coordinator);
CaptureResult<bool> reconcile_pending_worker(const shell::AppPtr& app, CaptureCoordinator& coordinator);
std::optional<CleanupPlan> pending_worker_cleanup_plan(CoordinatorState& state);
CaptureResult<CaptureLease> record_previous_focus(CoordinatorState& state, const CaptureContinuation& continuation,
                                                  const std::optional<std::string>& focus);

}  // namespace qv::capture
