#pragma once
// A worker that outlived its command's deadline may still be writing into the
// session, so the session cannot simply be ended. It is parked instead, and a
// watch (one per worker) polls the registry until the worker has provably
// ended; only then is the session ended and cleaned up.

#include <string>

#include "capture/session/capture_coordinator.h"
#include "shell/app.h"

namespace qv::capture {

inline constexpr int kPendingWatchPolls = 6000;

// Park, then start the watch unless one already follows this worker.
CaptureResult<bool> mark_legacy_worker_pending(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                               const LegacyCaptureContinuation& continuation, const Uuid& worker_id,
                                               uint8_t flag);
CaptureResult<bool> mark_markup_worker_pending(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                               const CaptureContinuation& continuation, const Uuid& worker_id);

// What a capture command calls once its worker has ended: settle, else park.
// Failures are texts: "<label> worker termination is pending (<id>): <error>".
Status defer_legacy_worker_termination(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                       const LegacyCaptureContinuation& continuation, const std::string& label,
                                       const Uuid& worker_id);
Status defer_markup_worker_termination(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                       const CaptureContinuation& continuation, const std::string& label,
                                       const Uuid& worker_id);

// The watch body ("markup" or "legacy" twin); runs on the async runtime.
void watch_pending_worker(const shell::AppPtr& app, const Uuid& worker_id, const CaptureContinuation& continuation,
                          bool markup);

// The legacy watch's check and recording step on the locked coordinator.
CaptureResult<CleanupPlan> reconcile_legacy_pending_worker(CoordinatorState& state, const Uuid& worker_id);

}  // namespace qv::capture
