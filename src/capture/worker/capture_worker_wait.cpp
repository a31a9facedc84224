/*
 * Waits in two bounded phases for a capture worker's filed record. It first polls until the
 * caller's deadline, then sends one stop request and keeps polling through kWorkerStopGrace. Each
 * poll reads the registration's record cell and falls back to the registry's status, and both
 * deadlines are read from the injected clock.
 */
#include "capture/worker/capture_worker_wait.h"

#include <algorithm>
#include <limits>

namespace qv::capture {
namespace {

std::optional<CaptureWorkerRecord> poll(const CaptureWorkerRegistration& registration) {
  if (auto record = registration.record_cell->get()) return record;
  return registration.registry->capture_worker_status(registration.worker_id);
}

Clock::Instant deadline_after(Clock::Instant now, Clock::Duration wait) {
  // Saturate instead of overflowing on absurd waits.
  auto room = Clock::Instant::max() - now;
  // A negative wait clamps to zero, so the deadline is now: the loop still polls once before it
  // breaks.
  return wait >= room ? Clock::Instant::max() : now + std::max(wait, Clock::Duration::zero());
}

}  // namespace

CaptureWorkerWait wait_for_capture_worker(const CaptureWorkerRegistration& registration,
                                          Clock::Duration deadline, Clock& clock) {
  const auto first = deadline_after(clock.now(), deadline);
  while (true) {
    if (auto record = poll(registration)) {
      return {CaptureWorkerWait::Kind::Finished, registration.worker_id, std::move(record), false};
    }
    if (clock.now() >= first) break;
    clock.sleep_for(kWorkerPollStep);
  }

  (void)registration.registry->request_capture_worker_stop(registration.worker_id);
  const auto second = deadline_after(clock.now(), kWorkerStopGrace);
  while (true) {
    // The record of a worker that ended in the grace is not handed out.
    if (poll(registration)) return {CaptureWorkerWait::Kind::TimedOut, registration.worker_id, std::nullopt, true};
    if (clock.now() >= second) break;
    clock.sleep_for(kWorkerPollStep);
  }
  return {CaptureWorkerWait::Kind::TimedOut, registration.worker_id, std::nullopt, false};
}

}  // namespace qv::capture
