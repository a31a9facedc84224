/*
 * Runs the overlay capture bodies on a capture worker tied to the capture session. A continuation
 * whose action maps to a legacy action goes through run_legacy_capture. Any other action goes
 * through run_session_capture as a Markup worker, with hooks that bind, look up, park and defer
 * termination of that worker through the coordinator. Both paths wait up to kOverlayWait, and
 * every capture error comes back as plain text.
 */
#include "screenshot/overlay_capture_run.h"

#include "capture/cleanup/pending_worker_watch.h"
#include "capture/session/worker_binding.h"
#include "capture/worker/capture_command_run.h"
#include "screenshot/capture_commands.h"
#include "screenshot/screen_access.h"

namespace qv::screenshot {
namespace {

using namespace std::chrono_literals;

// Both overlay captures wait up to 10 seconds, whichever path runs them.
constexpr auto kOverlayWait = 10s;

// Keeps only the error's text, so callers of these hooks see a plain Status.
template <class T>
Status as_status(const capture::CaptureResult<T>& r) {
  if (r.ok()) return {};
  return Err_text(r.error().text());
}

// The markup twin of legacy_session_hooks.
capture::CaptureSessionHooks markup_session_hooks(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator,
                                                  const capture::CaptureContinuation& continuation,
                                                  std::string_view label) {
  // Each hook holds the coordinator by reference and the continuation by copy, so the coordinator
  // must outlive every call of these hooks.
  capture::CaptureSessionHooks hooks;
  hooks.bind = [&coordinator, continuation](const capture::CaptureWorkerId& id) {
    return as_status(capture::register_pending_markup_worker(coordinator, continuation, id));
  };
  hooks.bound_worker = [&coordinator, continuation]() -> Result<capture::CaptureWorkerId> {
    auto r = capture::pending_markup_worker(coordinator, continuation);
    if (!r.ok()) return Err_text(r.error().text());
    return *r;
  };
  // The label is copied into a std::string because the string_view passed in need not outlive the
  // hook.
  hooks.defer_termination = [app, &coordinator, continuation, label = std::string(label)](
                                const capture::CaptureWorkerId& id) {
    return capture::defer_markup_worker_termination(app, coordinator, continuation, label, id);
  };
  hooks.park = [app, &coordinator, continuation](const capture::CaptureWorkerId& id) {
    return as_status(capture::mark_markup_worker_pending(app, coordinator, continuation, id));
  };
  return hooks;
}

template <class T, class Body>
Result<T> run_overlay_capture(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator,
                              const capture::CaptureContinuation& continuation, std::string_view label, Body body) {
  // When to_legacy_action yields a value, the legacy path takes the same request and session ids
  // with that legacy action.
  if (auto legacy = capture::to_legacy_action(continuation.action)) {
    capture::LegacyCaptureContinuation c{continuation.request_id, continuation.session_id, *legacy};
    return run_legacy_capture<T>(app, coordinator, c, label, kOverlayWait, std::move(body));
  }
  auto kind = capture::CaptureWorkerKind::Markup;
  return capture::run_session_capture<T>(
      capture::capture_worker_registry(), label, kOverlayWait, capture::CaptureFamily::of_kind(kind),
      capture::session_worker_owner(continuation.request_id, continuation.session_id, kind),
      markup_session_hooks(app, coordinator, continuation, label),
      [body = std::move(body)](const capture::CaptureWorkerStopFlag&) mutable -> Result<T> { return body(); },
      command_clock(*app));
}

}  // namespace

// The screen service is resolved on the calling thread, and its shared_ptr is copied into the body
// so it stays alive while the worker runs.
Result<std::vector<OverlayMonitorCapture>> run_overlay_monitor_capture(const shell::AppPtr& app,
                                                                       capture::CaptureCoordinator& coordinator,
                                                                       const capture::CaptureContinuation& continuation) {
  auto screen = screen_service(app.get());
  if (!screen.ok()) return Err{screen.error()};
  return run_overlay_capture<std::vector<OverlayMonitorCapture>>(
      app, coordinator, continuation, kOverlayMonitorCaptureLabel,
      [screen = *screen] { return capture_monitors_on_worker(screen); });
}

// The monitor id is captured by value; an unknown id fails inside the worker with "Monitor not
// found".
Result<OverlayMonitorCapture> run_overlay_single_monitor_capture(const shell::AppPtr& app,
                                                                 capture::CaptureCoordinator& coordinator,
                                                                 const capture::CaptureContinuation& continuation,
                                                                 uint32_t monitor_id) {
  auto screen = screen_service(app.get());
  if (!screen.ok()) return Err{screen.error()};
  return run_overlay_capture<OverlayMonitorCapture>(
      app, coordinator, continuation, kOverlaySingleMonitorCaptureLabel,
      [screen = *screen, monitor_id] { return capture_single_monitor_on_worker(screen, monitor_id); });
}

}  // namespace qv::screenshot
