#pragma once
// Starting a recorder's worker: admission under the recording's family,
// the thread behind its closed gate, the caller's install (binding it to
// the session and recording it, under the recorder's lock), then the gate.
// Whatever fails after the admission rolls it back; the thread then ends at
// its gate without running.

#include <memory>
#include <string>

#include "base/result.h"
#include "base/uuid.h"
#include "capture/worker/capture_command_run.h"
#include "capture/worker/capture_worker_registry.h"
#include "capture/worker/capture_worker_thread.h"
#include "recording/recorder_worker.h"

namespace qv::recording {

// `install(id, control)` answers whether the worker was bound and recorded;
// `body` runs on the worker's thread. The result is the worker's
// registration once its gate is open.
template <class T, class Body, class Install>
Result<capture::CaptureWorkerRegistration> start_recorder_worker(capture::CaptureWorkerRegistry& registry,
                                                                 capture::CaptureWorkerKind kind, const Uuid& request_id,
                                                                 const Uuid& session_id, Body body, Install install) {
  auto admitted = registry.admit_capture_worker(capture::CaptureFamily::of_kind(kind),
                                                capture::session_worker_owner(request_id, session_id, kind));
  if (!admitted) return Err_text(admitted.error().text());
  const capture::CaptureWorkerId id = admitted->worker_id;
  const std::string refused = capture::CaptureWorkerError::start_gate_failed(id).text();
  auto spawned = capture::spawn_capture_worker_thread<T>(std::move(body));
  if (!spawned) {
    registry.forget_unstarted_worker(id);
    return Err_text(refused);
  }
  std::shared_ptr<capture::CaptureWorkerThread<T>> control = std::move(spawned).value();
  if (!install(id, control)) {
    control->abandon_start_gate();
    registry.forget_unstarted_worker(id);
    return Err_text(refused);
  }
  auto gate = registry.open_capture_worker_gate(id, control, admitted->record_cell);
  if (!gate) return Err_text(gate.error().text());
  return std::move(gate).value();
}

// Attaches a started worker's registration when the record still names it.
template <class LoopEnd>
void attach_registration(std::optional<RecorderWorkerRecord<LoopEnd>>& slot, const RecorderWorkerRecord<LoopEnd>& noted,
                         capture::CaptureWorkerRegistration registration) {
  if (slot && slot->same_worker(noted)) slot->registry_handle = std::move(registration);
}

}  // namespace qv::recording
