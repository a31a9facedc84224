#pragma once
// The coordinator's side of a finished quick-markup operation: the checks
// that the finalization is the one named, and the terminal with its clean-up.

#include <string>

#include "capture/session/capture_coordinator.h"

namespace qv::capture {

// On the locked coordinator. A repeated call for a completion already
// recorded answers the clean-up still open.
CaptureResult<CleanupPlan> commit_markup_completion(CoordinatorState& state, const Uuid& session_id,
                                                    const Uuid& operation_id, MarkupCompletionKind kind,
                                                    const std::string& caller_label);

// The completion gave up on this finalization without rolling it back.
void mark_delivery_ended(CoordinatorState& state, const Uuid& session_id, const Uuid& operation_id,
                         const std::string& caller_label);

}  // namespace qv::capture
