#pragma once
// A session's capture worker is tied to it before the thread may run, so the
// session always knows which worker can still touch its state. Once the worker
// has provably ended it is settled; one that outlived its deadline is parked
// (pendingIndeterminate) until it does. Legacy continuations (every action but
// markup) and markup continuations have twin operations.
//
// Parking here only changes the session; mark_*_worker_pending in the clean-up
// library parks and then starts the pending-worker watch.

#include <string>

#include "capture/session/capture_coordinator.h"

namespace qv::capture {

// The session a markup continuation names: StaleRequest, InvalidAction (the
// continuation's action), StaleRequest, StaleSession, InvalidAction (the
// session's action), in this order.
CaptureResult<CaptureSession*> markup_session_for(CoordinatorState& state, const CaptureContinuation& cont);

CaptureResult<bool> register_pending_legacy_worker(CaptureCoordinator& c, const LegacyCaptureContinuation& cont,
                                                   const Uuid& worker_id);
CaptureResult<bool> register_pending_markup_worker(CaptureCoordinator& c, const CaptureContinuation& cont,
                                                   const Uuid& worker_id);
CaptureResult<Uuid> pending_legacy_worker(CaptureCoordinator& c, const LegacyCaptureContinuation& cont);
// Hands the session from one of its workers to the next (a recording's
// capture loop to its stitcher or encoder), keeping the pending flag.
CaptureResult<bool> rebind_pending_legacy_worker(CaptureCoordinator& c, const LegacyCaptureContinuation& cont,
                                                 const Uuid& previous_id, const Uuid& next_id);
CaptureResult<Uuid> pending_markup_worker(CaptureCoordinator& c, const CaptureContinuation& cont);

CaptureResult<bool> park_legacy_worker(CaptureCoordinator& c, const LegacyCaptureContinuation& cont,
                                       const Uuid& worker_id, uint8_t flag);
CaptureResult<bool> park_markup_worker(CaptureCoordinator& c, const CaptureContinuation& cont, const Uuid& worker_id);

// True when the record proves that this continuation's worker ended.
bool worker_terminal_matches(const CaptureContinuation& cont, const Uuid& worker_id,
                             const WorkerTerminalRecord& record);

// Confirms the worker's end with the registry, collects and retires it, and
// releases its binding. True when nothing was left to settle or a cancel's
// clean-up will stop the worker.
CaptureResult<bool> settle_capture_worker_terminal(CaptureCoordinator& c, const LegacyCaptureContinuation& cont,
                                                   const Uuid& worker_id);
CaptureResult<bool> settle_markup_worker_terminal(CaptureCoordinator& c, const CaptureContinuation& cont,
                                                  const Uuid& worker_id);

// Binds the active window label of a markup capture; other actions are left
// alone. Errors are text forms.
Status set_active_window_label(CaptureCoordinator& c, const CaptureContinuation& cont, const std::string& label);

// Trims Unicode white space from both ends of a UTF-8 text.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace qv::capture
