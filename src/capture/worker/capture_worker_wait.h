#pragma once
// Waiting for a capture worker's outcome. A worker may hang inside the X
// server, so the wait is bounded: short polls up to the caller's deadline, then
// one stop request and a short grace before the command gives up on it. No
// lock is held while it sleeps; the clock is injected so tests run the
// deadlines instantly.

#include <chrono>
#include <optional>

#include "base/clock.h"
#include "capture/worker/capture_worker_registry.h"

namespace qv::capture {

inline constexpr auto kWorkerPollStep = std::chrono::milliseconds(5);
inline constexpr auto kWorkerStopGrace = std::chrono::seconds(2);

struct CaptureWorkerWait {
  enum class Kind { Finished, TimedOut };
  Kind kind = Kind::TimedOut;
  CaptureWorkerId worker_id;
  std::optional<CaptureWorkerRecord> record;  // Finished
  bool ended = false;                         // TimedOut: the worker ended during the grace
};

// Blocks the calling task's thread between polls (the async runtime has no
// suspension points of its own).
CaptureWorkerWait wait_for_capture_worker(const CaptureWorkerRegistration& registration,
                                          Clock::Duration deadline, Clock& clock = system_clock());

}  // namespace qv::capture
