#pragma once
// Running a session's clean-up: one runner per clean-up id (a second caller
// gets the running one's answer instead of a double release), a traced run for
// commands, and retries, in place or in the background, for steps that fail
// only for a moment (a window still closing).

#include <string>

#include "base/clock.h"
#include "capture/session/capture_coordinator.h"
#include "shell/app.h"

namespace qv::capture {

inline constexpr int kCleanupRetryAttempts = 8;
inline constexpr Clock::Duration kCleanupRetryDelay = std::chrono::milliseconds(100);

CaptureResult<ReleaseOutcome> run_guarded_cleanup(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                                  const CleanupPlan& plan);
CaptureResult<ReleaseOutcome> run_capture_cleanup(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                                  const CleanupPlan& plan, const std::string& origin);
CaptureResult<ReleaseOutcome> run_bounded_cleanup_retry(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                                        CleanupPlan plan, Clock::Duration delay, int max_attempts);
// Starts the background retry unless one exists for the plan's clean-up id.
void schedule_cleanup_retry(const shell::AppPtr& app, const CleanupPlan& plan, const std::string& origin);

}  // namespace qv::capture
