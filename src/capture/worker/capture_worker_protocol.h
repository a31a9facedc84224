#pragma once
// How a capture job gets a worker thread. The thread is started behind a closed
// gate and only let go once the registry admitted it and, for a session's job,
// the session knows it: a worker can then never run unaccounted for, and a job
// refused half-way leaves nothing behind. After the gate comes the wait with the
// command's deadline, then the worker is collected by whoever owns it.
// start_capture_worker and finish_capture_worker split this for recordings,
// whose start and wait are different commands; run_capture_worker does both.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/clock.h"
#include "base/result.h"
#include "capture/worker/capture_worker_registry.h"
#include "capture/worker/capture_worker_thread.h"
#include "capture/worker/capture_worker_wait.h"

namespace qv::capture {

struct CaptureWorkerJob {
  CaptureFamily family;
  CaptureWorkerOwner owner;
  // True when the capture session settles the worker's end (collection and
  // retirement go through the coordinator); false when the command does.
  bool session_bound = false;
  // Release an ended predecessor of the family first (only without a session;
  // the recording loops switch it off).
  bool reclaim = true;
  // Binds the started worker to its capture session before the gate opens; a
  // refusal rolls the admission back. Empty for jobs without a session.
  std::function<Status(const CaptureWorkerId&)> bind_to_session;
};

template <class T>
struct CaptureRunOutcome {
  enum class Kind { Busy, Refused, TimedOut, Completed };
  Kind kind = Kind::Refused;
  CaptureWorkerId worker_id;  // Busy: the worker holding the family; otherwise this run's worker
  std::string refusal;        // Refused: a CaptureWorkerError text or a release failure
  bool ended = false;         // TimedOut: ended during the grace after the stop request
  std::optional<Result<T, std::string>> result;  // Completed: the body's value or failure text

  static CaptureRunOutcome busy(CaptureWorkerId holder) { return {Kind::Busy, holder, {}, false, {}}; }
  static CaptureRunOutcome refused(std::string text, CaptureWorkerId id = {}) {
    return {Kind::Refused, id, std::move(text), false, {}};
  }
};

template <class T>
struct StartedCaptureWorker {
  CaptureWorkerRegistration registration;
  std::shared_ptr<CaptureWorkerThread<T>> control;
  bool session_bound = false;
};

// Steps up to an open gate. The error side is the run's outcome (busy or refused).
template <class T, class F>
Result<StartedCaptureWorker<T>, CaptureRunOutcome<T>> start_capture_worker(
    const std::shared_ptr<CaptureWorkerRegistry>& registry, const CaptureWorkerJob& job, F body) {
  using Outcome = CaptureRunOutcome<T>;
  if (job.reclaim && !job.session_bound) {
    // A family still held by a live worker is left alone; admission refuses it.
    if (auto previous = registry->worker_for_family(job.family);
        previous && registry->capture_worker_status(*previous)) {
      if (auto released = registry->release_finished_worker(*previous); !released) {
        return Err(Outcome::refused(released.error()));
      }
    }
  }

  auto admitted = registry->admit_capture_worker(job.family, job.owner);
  if (!admitted) {
    const CaptureWorkerError& error = admitted.error();
    if (error.code == CaptureWorkerError::Code::FamilyBusy) return Err(Outcome::busy(error.worker_id));
    return Err(Outcome::refused(error.text()));
  }
  const CaptureWorkerId id = admitted->worker_id;

  auto spawned = spawn_capture_worker_thread<T>(std::move(body));
  if (!spawned) {
    registry->forget_unstarted_worker(id);
    return Err(Outcome::refused(CaptureWorkerError::start_gate_failed(id).text(), id));
  }
  std::shared_ptr<CaptureWorkerThread<T>> control = std::move(spawned).value();

  if (job.bind_to_session) {
    bool bound = false;
    try {
      bound = job.bind_to_session(id).ok();  // the coordinator's reason is not reported
    } catch (...) {
      bound = false;
    }
    if (!bound) {
      control->abandon_start_gate();  // the thread ends at its gate without a result
      registry->forget_unstarted_worker(id);
      return Err(Outcome::refused(CaptureWorkerError::start_gate_failed(id).text(), id));
    }
  }

  auto gate = registry->open_capture_worker_gate(id, control, admitted->record_cell);
  if (!gate) return Err(Outcome::refused(gate.error().text(), id));
  return StartedCaptureWorker<T>{std::move(gate).value(), std::move(control), job.session_bound};
}

// Waits, takes the result, and collects the worker when the command owns it.
template <class T>
CaptureRunOutcome<T> finish_capture_worker(StartedCaptureWorker<T> started, Clock::Duration deadline,
                                           Clock& clock = system_clock()) {
  using Outcome = CaptureRunOutcome<T>;
  const CaptureWorkerId id = started.registration.worker_id;
  auto& registry = *started.registration.registry;
  CaptureWorkerWait waited = wait_for_capture_worker(started.registration, deadline, clock);

  if (waited.kind == CaptureWorkerWait::Kind::TimedOut) {
    // A session-bound worker is parked with its session by the caller; an
    // unowned one that ended is collected here, one still running is left to
    // the reaper and the family's next reclaim.
    if (!started.session_bound && waited.ended && registry.capture_worker_status(id)) {
      if (auto released = registry.release_finished_worker(id); !released) {
        return Outcome::refused(released.error(), id);
      }
    }
    return {Outcome::Kind::TimedOut, id, {}, waited.ended, {}};
  }

  std::optional<Result<T, std::string>> content = take_worker_result(started.control->result_slot());
  if (!started.session_bound) {
    if (auto released = registry.release_finished_worker(id); !released) {
      return Outcome::refused(released.error(), id);
    }
  }
  if (!content) content.emplace(Err_text(std::string(kWorkerExitedWithoutResult)));
  return {Outcome::Kind::Completed, id, {}, false, std::move(content)};
}

template <class T, class F>
CaptureRunOutcome<T> run_capture_worker(const std::shared_ptr<CaptureWorkerRegistry>& registry,
                                        const CaptureWorkerJob& job, Clock::Duration deadline, F body,
                                        Clock& clock = system_clock()) {
  auto started = start_capture_worker<T>(registry, job, std::move(body));
  if (!started) return std::move(started).error();
  return finish_capture_worker<T>(std::move(started).value(), deadline, clock);
}

}  // namespace qv::capture
