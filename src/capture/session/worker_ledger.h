#pragma once
// What the coordinator and the session clean-up ask of the capture worker
// registry: the terminal record of an ended worker, collecting and retiring it,
// which worker holds an action's family, and stop requests. The registry's
// adapter implements it; tests use a scripted one.

#include <optional>
#include <string>

#include "base/result.h"
#include "base/uuid.h"
#include "capture/session/capture_types.h"

namespace qv::capture {

// The parts of a worker's record that prove whose worker ended. Families and
// owner kinds that are not named after a capture action (window list,
// thumbnails, Other) are absent.
struct WorkerTerminalRecord {
  bool finished = false;
  Uuid worker_id;
  std::optional<CaptureAction> family_kind;
  std::optional<Uuid> owner_request_id;
  std::optional<Uuid> owner_session_id;
  std::optional<Uuid> owner_bound_session_id;
  std::optional<CaptureAction> owner_kind;
};

// The terminal proof: the record is finished and names this worker, the family
// and owner kind of this action, and this request and session as its owner and
// binding. An absent session id must be absent in the record as well.
inline bool record_proves_worker_end(const WorkerTerminalRecord& r, const Uuid& worker_id, CaptureAction action,
                                     const Uuid& request_id, const std::optional<Uuid>& session_id) {
  return r.finished && r.worker_id == worker_id && r.family_kind == action && r.owner_request_id == request_id &&
         r.owner_session_id == session_id && r.owner_kind == action && r.owner_bound_session_id == session_id;
}

class WorkerLedger {
 public:
  virtual ~WorkerLedger() = default;
  // The record of an ended worker (finished, collected or retired); none while
  // it is live or when it is unknown.
  virtual std::optional<WorkerTerminalRecord> status(const Uuid& worker_id) = 0;
  // Collects, then retires; failures are the registry's error texts. Both are
  // repeatable.
  virtual Status take_finished(const Uuid& worker_id) = 0;
  virtual Status retire(const Uuid& worker_id) = 0;
  // The worker that holds the family of this action, if any.
  virtual std::optional<Uuid> worker_for_action(CaptureAction action) = 0;
  virtual void request_stop(const Uuid& worker_id) = 0;
};

}  // namespace qv::capture
