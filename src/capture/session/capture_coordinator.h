#pragma once
// At most one capture runs at a time; the coordinator holds its session behind
// one lock, with the checks all its operations share. The lock covers a check
// and the change it allows, never a wait, so a slow window or worker cannot
// stall everyone else's capture calls.

#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/poisonable_mutex.h"
#include "capture/session/capture_session.h"
#include "capture/session/coordinator_error.h"
#include "capture/session/worker_ledger.h"

namespace qv::capture {

struct CoordinatorState {
  std::optional<CaptureSession> session;
  std::optional<LastReleased> last_released;
};

class CaptureCoordinator {
 public:
  // Exclusive access to the state; unlocks when dropped. A holder that unwinds
  // with an exception poisons the coordinator for good.
  class Locked {
   public:
    CoordinatorState& operator*() const { return *state_; }
    CoordinatorState* operator->() const { return state_; }

   private:
    friend class CaptureCoordinator;
    Locked(PoisonableMutex::Guard guard, CoordinatorState* state) : guard_(std::move(guard)), state_(state) {}
    PoisonableMutex::Guard guard_;
    CoordinatorState* state_;
  };

  explicit CaptureCoordinator(std::shared_ptr<WorkerLedger> workers, Clock& clock = system_clock());

  // Internal "capture coordinator lock poisoned" once any holder failed.
  CaptureResult<Locked> lock();

  WorkerLedger& workers() { return *workers_; }
  Clock& clock() { return clock_; }

  // Marks the lock as if a holder had failed (tests and broken invariants).
  void poison_for_test();

 private:
  PoisonableMutex mutex_;
  CoordinatorState state_;
  std::shared_ptr<WorkerLedger> workers_;
  Clock& clock_;
};

using CoordinatorPtr = std::shared_ptr<CaptureCoordinator>;

// Checks a continuation against the session: StaleRequest, StaleSession,
// InvalidAction (the session's action), ConflictingTerminal; the phase is not
// looked at.
CaptureResult<CaptureLease> lease_for_continuation(CoordinatorState& state, const CaptureContinuation& c);
// The same under its own lock, with the error as its text form.
Result<CaptureLease> continuation_lease(CaptureCoordinator& coordinator, const CaptureContinuation& c);
// Only the quick-markup window of the session may act on it.
CaptureResult<bool> authorize_session_window(CoordinatorState& state, const Uuid& session_id,
                                             const std::string& caller_label);
CaptureResult<CaptureSession*> session_by_id(CoordinatorState& state, const Uuid& session_id);

// Commands.
CaptureResult<std::optional<CaptureLease>> capture_status(CaptureCoordinator& coordinator);
CaptureResult<CaptureLease> transition_capture(CaptureCoordinator& coordinator, const Uuid& request_id,
                                               CapturePhase next);
CaptureResult<QuickMarkupSessionView> capture_session_view(CaptureCoordinator& coordinator, const Uuid& session_id,
                                                           const std::string& caller_label);

// Whether transition_capture may move a session of this action between these
// phases.
bool transition_allowed(CaptureAction action, CapturePhase from, CapturePhase next);

}  // namespace qv::capture
