/*
 * Adapts CaptureWorkerRegistry to the coordinator's WorkerLedger. Each method forwards one call to
 * the registry and converts the result: registry errors become their text, worker kinds and
 * CaptureActions are matched by name, and a registry record becomes a WorkerTerminalRecord.
 */
#include "capture/worker/registry_worker_ledger.h"

namespace qv::capture {

CaptureWorkerKind worker_kind_of(CaptureAction action) {
  // By name: the kind order puts Window before Region, the actions the reverse.
  return worker_kind_for_action(json_name(action)).value_or(CaptureWorkerKind::Other);
}

std::optional<CaptureAction> action_of(CaptureWorkerKind kind) {
  // Tries the actions up to Markup in numeric order and returns the first whose name maps to the
  // kind; a kind none of them maps to yields nullopt.
  for (uint8_t i = 0; i <= static_cast<uint8_t>(CaptureAction::Markup); ++i) {
    auto action = static_cast<CaptureAction>(i);
    if (worker_kind_of(action) == kind) return action;
  }
  return std::nullopt;
}

std::optional<WorkerTerminalRecord> RegistryWorkerLedger::status(const Uuid& worker_id) {
  auto record = registry_->capture_worker_status(worker_id);
  // The registry gives no record while the worker is live, or once it no longer knows the id.
  if (!record) return std::nullopt;
  std::optional<CaptureAction> family_kind;
  // Only Kind families name an action; window-list and thumbnail families leave family_kind empty.
  if (record->family.variant() == CaptureFamily::Variant::Kind) family_kind = action_of(record->family.kind());
  return WorkerTerminalRecord{record->finished,          record->worker_id,
                              family_kind,               record->owner.request_id,
                              record->owner.session_id,  record->owner.bound_session_id,
                              action_of(record->owner.kind)};
}

Status RegistryWorkerLedger::take_finished(const Uuid& worker_id) {
  auto taken = registry_->take_finished_worker_outcome(worker_id);
  if (!taken) return Err_text(taken.error().text());
  return {};
}

Status RegistryWorkerLedger::retire(const Uuid& worker_id) {
  auto retired = registry_->retire_capture_worker(worker_id);
  if (!retired) return Err_text(retired.error().text());
  return {};
}

std::optional<Uuid> RegistryWorkerLedger::worker_for_action(CaptureAction action) {
  // Answers the unretired worker, if any, that holds the family of the action's kind.
  return registry_->worker_for_family(CaptureFamily::of_kind(worker_kind_of(action)));
}

void RegistryWorkerLedger::request_stop(const Uuid& worker_id) {
  (void)registry_->request_capture_worker_stop(worker_id);
}

}  // namespace qv::capture
