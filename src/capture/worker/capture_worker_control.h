#pragma once
// The handle through which the registry, the reaper and the command drive one
// worker thread. The registry only sees this interface; the typed thread
// behind it (capture_worker_thread.h) also holds the result slot.

#include <optional>

#include "base/result.h"
#include "capture/worker/capture_worker_types.h"

namespace qv::capture {

class CaptureWorkerControl {
 public:
  virtual ~CaptureWorkerControl() = default;
  // Sends the go signal once; later calls succeed doing nothing. RuntimePoisoned
  // when the worker's end of the gate is gone.
  virtual Result<void, CaptureWorkerError> release_start_gate() = 0;
  // Sets the stop flag, then releases the gate like release_start_gate.
  virtual Result<void, CaptureWorkerError> request_stop() = 0;
  // True once the thread has ended or has been joined.
  virtual bool is_finished() = 0;
  // Joins the thread and reads the result slot without emptying it; nothing when
  // no outcome can be had (the reaper treats that as a fault).
  virtual std::optional<CaptureWorkerJoinOutcome> join_outcome() = 0;
};

}  // namespace qv::capture
