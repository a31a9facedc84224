#pragma once
// The capture commands' use of the worker protocol, with the texts that reach
// the page. Session-bound commands hand in the coordinator's four operations
// as hooks (this library does not know the coordinator); commands without a
// session (window list, thumbnails) need none. For example:
//
//   auto kind = *worker_kind_for_action(action_name);
//   Result<std::string> png = run_session_capture<std::string>(
//       capture_worker_registry(), "capture-fullscreen", 15s, CaptureFamily::of_kind(kind),
//       session_worker_owner(request_id, session_id, kind), hooks,
//       [](const CaptureWorkerStopFlag&) -> Result<std::string> { return capture_and_encode(); });
//
// The wait blocks its thread in 5 ms steps for up to the deadline plus 2 s, so
// commands run these on the runtime's blocking pool, not on its fixed workers.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "capture/worker/capture_worker_protocol.h"

namespace qv::capture {

// The coordinator's side of a session-bound worker. Each error is already the
// text the command fails with (a coordinator error in its text form).
struct CaptureSessionHooks {
  // register_pending_legacy_worker / register_pending_markup_worker.
  std::function<Status(const CaptureWorkerId&)> bind;
  // pending_legacy_worker / pending_markup_worker: the worker the session holds.
  std::function<Result<CaptureWorkerId>()> bound_worker;
  // defer_legacy_worker_termination / its markup twin: settle, else park.
  std::function<Status(const CaptureWorkerId&)> defer_termination;
  // mark_legacy_worker_pending (flag 1) / mark_markup_worker_pending.
  std::function<Status(const CaptureWorkerId&)> park;
};

// The owner record of a worker bound to a capture session.
inline CaptureWorkerOwner session_worker_owner(const Uuid& request_id, const Uuid& session_id,
                                               CaptureWorkerKind kind) {
  return {request_id, session_id, session_id, kind};
}

namespace detail {
std::string busy_text(std::string_view label, const CaptureWorkerId& holder);
std::string timed_out_text(std::string_view label, std::chrono::seconds wait);
std::string timed_out_pending_text(std::string_view label, std::chrono::seconds wait, const CaptureWorkerId& id);
}  // namespace detail

// A capture inside a session: family Kind of the action, owner from the
// continuation. Returns the body's value or the command's failure text.
template <class T, class F>
Result<T> run_session_capture(const std::shared_ptr<CaptureWorkerRegistry>& registry, std::string_view label,
                              std::chrono::seconds wait, const CaptureFamily& family,
                              const CaptureWorkerOwner& owner, const CaptureSessionHooks& hooks, F body,
                              Clock& clock = system_clock()) {
  CaptureWorkerJob job{family, owner, true, false, hooks.bind};
  auto run = run_capture_worker<T>(registry, job, wait, std::move(body), clock);
  using Kind = typename CaptureRunOutcome<T>::Kind;
  switch (run.kind) {
    case Kind::Busy: return Err_text(detail::busy_text(label, run.worker_id));
    case Kind::Refused: return Err_text(std::move(run.refusal));
    case Kind::TimedOut: {
      // Parked whether or not it ended in the grace: the session's clean-up retires it.
      if (auto parked = hooks.park(run.worker_id); !parked) return Err_text(std::move(parked).error());
      return Err_text(detail::timed_out_pending_text(label, wait, run.worker_id));
    }
    case Kind::Completed: break;
  }
  Result<T, std::string> result = std::move(*run.result);
  if (result.ok()) {
    auto bound = hooks.bound_worker();
    if (!bound) return Err_text(std::move(bound).error());  // the image is dropped
    if (auto settled = hooks.defer_termination(*bound); !settled) return Err_text(std::move(settled).error());
    return result;
  }
  if (auto settled = hooks.defer_termination(run.worker_id); !settled) return Err_text(std::move(settled).error());
  return result;
}

// A capture outside any session: an ended predecessor of the family is
// released first, and the command collects its own worker.
template <class T, class F>
Result<T> run_unbound_capture(const std::shared_ptr<CaptureWorkerRegistry>& registry, std::string_view label,
                              std::chrono::seconds wait, const CaptureFamily& family, F body,
                              Clock& clock = system_clock()) {
  CaptureWorkerJob job{family, CaptureWorkerOwner{}, false, true, {}};
  auto run = run_capture_worker<T>(registry, job, wait, std::move(body), clock);
  using Kind = typename CaptureRunOutcome<T>::Kind;
  switch (run.kind) {
    case Kind::Busy: return Err_text(detail::busy_text(label, run.worker_id));
    case Kind::Refused: return Err_text(std::move(run.refusal));
    case Kind::TimedOut:
      if (run.ended) return Err_text(detail::timed_out_text(label, wait));
      return Err_text(detail::timed_out_pending_text(label, wait, run.worker_id));
    case Kind::Completed: break;
  }
  return std::move(*run.result);
}

}  // namespace qv::capture
