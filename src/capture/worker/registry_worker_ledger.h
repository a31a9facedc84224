#pragma once
// The coordinator's view of the worker registry (WorkerLedger) over a real
// CaptureWorkerRegistry: terminal proofs, collection, retirement, the family
// of an action and stop requests.

#include <memory>

#include "capture/session/worker_ledger.h"
#include "capture/worker/capture_worker_registry.h"

namespace qv::capture {

class RegistryWorkerLedger final : public WorkerLedger {
 public:
  explicit RegistryWorkerLedger(std::shared_ptr<CaptureWorkerRegistry> registry = capture_worker_registry())
      : registry_(std::move(registry)) {}

  std::optional<WorkerTerminalRecord> status(const Uuid& worker_id) override;
  Status take_finished(const Uuid& worker_id) override;
  Status retire(const Uuid& worker_id) override;
  std::optional<Uuid> worker_for_action(CaptureAction action) override;
  void request_stop(const Uuid& worker_id) override;

 private:
  std::shared_ptr<CaptureWorkerRegistry> registry_;
};

// The worker kind named like the action, and back (Other names no action).
CaptureWorkerKind worker_kind_of(CaptureAction action);
std::optional<CaptureAction> action_of(CaptureWorkerKind kind);

}  // namespace qv::capture
