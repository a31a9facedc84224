#pragma once
// The screen-capture commands. The pixels are taken on a capture worker tied to
// the caller's session, so a capture that hangs in the X server can be given
// up on and cleaned up with its session instead of blocking the command for
// ever. The arms wait for that worker and run on the blocking pool.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "screenshot/window_commands.h"
#include "capture/session/capture_coordinator.h"
#include "capture/worker/capture_command_run.h"
#include "capture/worker/capture_worker_registry.h"
#include "platform/screen.h"
#include "shell/app.h"
#include "shell/request.h"

namespace qv::screenshot {

// The coordinator's side of a worker bound to a legacy continuation's session:
// binding, finding the bound worker, settling (else parking) its end, parking
// after a time-out. Every coordinator error becomes its text form.
capture::CaptureSessionHooks legacy_session_hooks(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator,
                                                  const capture::LegacyCaptureContinuation& continuation,
                                                  std::string_view label);

// One worker for the continuation's capture: family Kind of the
// continuation's action, owner from its ids. body: () -> Result<T>; it owns
// whatever it uses, as it may outlive the command.
template <class T, class Body>
Result<T> run_legacy_capture(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator,
                             const capture::LegacyCaptureContinuation& continuation, std::string_view label,
                             std::chrono::seconds wait, Body body) {
  auto kind = capture::worker_kind_for_action(capture::json_name(continuation.action));
  auto family = capture::CaptureFamily::of_kind(kind.value_or(capture::CaptureWorkerKind::Other));
  auto owner = capture::session_worker_owner(continuation.request_id, continuation.session_id,
                                             kind.value_or(capture::CaptureWorkerKind::Other));
  auto hooks = legacy_session_hooks(app, coordinator, continuation, label);
  return capture::run_session_capture<T>(
      capture::capture_worker_registry(), label, wait, family, owner, hooks,
      [body = std::move(body)](const capture::CaptureWorkerStopFlag&) mutable -> Result<T> { return body(); },
      command_clock(*app));
}

void capture_fullscreen_arm(shell::Request& request);
void capture_region_arm(shell::Request& request);
void capture_window_arm(shell::Request& request);
void capture_monitor_arm(shell::Request& request);
void capture_region_from_monitor_arm(shell::Request& request);
void capture_all_monitors_combined_arm(shell::Request& request);

}  // namespace qv::screenshot
