#pragma once
// Recording a session's terminal outcome together with the clean-up it
// reserves, the plan of what is still open, and the clean-up report text.

#include <string>

#include "capture/session/capture_coordinator.h"

namespace qv::capture {

// On the locked session, after the recorder's own checks. Never fails.
CleanupPlan record_terminal_and_reserve_cleanup(CaptureSession& session, const CaptureTerminal& terminal);
// The reserved plan without the steps already completed.
CleanupPlan remaining_cleanup_plan(const CleanupReservation& reservation);
// "origin=<o> cleanup_id=<id> result=..."
std::string format_cleanup_report(const std::string& origin, const Uuid& cleanup_id,
                                  const CaptureResult<ReleaseOutcome>& result);

}  // namespace qv::capture
