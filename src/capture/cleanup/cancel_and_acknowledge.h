#pragma once
// Ending a session from the main page: cancel_capture abandons it;
// acknowledge_legacy_consumer reports what became of a legacy capture. Both
// record a terminal with its clean-up reservation under the lock, then release
// the session's resources without it.

#include <string>

#include "capture/session/capture_coordinator.h"
#include "shell/app.h"

namespace qv::capture {

// The cancel's checks and recording on a locked coordinator. A repeated cancel
// of the same request answers the plan of its open steps.
CaptureResult<CleanupPlan> reserve_cancel_cleanup(CoordinatorState& state, const Uuid& request_id);
// The same for a quick-markup session whose completion gave up on its
// finalization: that finalization and its PNG are dropped first, and a copy's
// clipboard payload joins the clean-up.
CaptureResult<CleanupPlan> reserve_quick_markup_cancel(CoordinatorState& state, const Uuid& request_id);

// The whole cancel: a parked session answers PendingIndeterminate with its
// lease; otherwise the traced clean-up "capture-cancel" runs, and a failed one
// of a markup session is retried in the background.
CaptureResult<ReleaseOutcome> cancel_capture_session(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                                     const Uuid& request_id);

CaptureResult<ReleaseOutcome> acknowledge_legacy_consumer(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                                          const std::string& caller_label,
                                                          const LegacyCaptureContinuation& continuation,
                                                          DeliveryOutcome outcome);

// Whether an acknowledgement with this outcome may end a session of this
// action in this phase.
bool legacy_terminal_allowed(LegacyCaptureAction action, DeliveryOutcome outcome, CapturePhase phase);

}  // namespace qv::capture
