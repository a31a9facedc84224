/*
 * Command arms for screenshots: each reads the capture coordinator from the state argument and its
 * own arguments, then the continuation and the screen service, and runs the capture body on a
 * worker bound to the continuation's session through run_legacy_capture. The request is resolved
 * with the body's string or rejected with the error text as Json. legacy_session_hooks gives the
 * worker machinery the coordinator callbacks it needs to bind, find, settle and park that worker.
 * Captures of every monitor combined get a longer wait than single captures.
 */
#include "screenshot/capture_commands.h"

#include "capture/cleanup/pending_worker_watch.h"
#include "capture/session/worker_binding.h"
#include "command/command.h"
#include "screenshot/image_captures.h"
#include "screenshot/screen_access.h"

namespace qv::screenshot {
namespace {

using namespace std::chrono_literals;
using platform::ScreenService;

constexpr auto kCaptureWait = 15s;
constexpr auto kCombinedWait = 30s;

// Reduces a coordinator result of any value type to a Status, keeping only the error text.
template <class T>
Status as_status(const capture::CaptureResult<T>& r) {
  if (r.ok()) return {};
  return Err_text(r.error().text());
}

void answer_text(shell::Request& request, Result<std::string> result) {
  if (result.ok())
    request.responder.resolve_string(std::move(result).value());
  else
    request.responder.reject(Json(result.error()));
}

using Coordinator = std::shared_ptr<capture::CaptureCoordinator>;

// The coordinator is passed as shared state under the state argument.
Result<Coordinator> read_coordinator(const command::Args& args) {
  return args.state<capture::CaptureCoordinator>("state");
}

// The steps every session-bound capture shares once the coordinator and the
// command's own arguments are read: the continuation (always the last
// argument), the screen, then the worker.
template <class Body>
void run_capture_command(shell::Request& request, const Coordinator& coordinator, std::string_view label,
                         std::chrono::seconds wait, Body body) {
  command::Args args(request);
  QV_ARG(continuation, args.get<capture::LegacyCaptureContinuation>("continuation"));
  QV_ARG(screen, screen_service(request.app.get()));
  // The body lambda captures screen by value and takes body by move, so the worker holds what it
  // uses even after this command returns.
  answer_text(request, run_legacy_capture<std::string>(request.app, *coordinator, continuation, label, wait,
                                                       [screen, body = std::move(body)] { return body(*screen); }));
}

// Arguments are read in order x, y, width, height; the first one that fails supplies the error,
// and x and y are signed so a region may start left of or above the origin.
Result<Region> read_region(const command::Args& args) {
  auto x = args.get<int32_t>("x");
  if (!x.ok()) return Err{x.error()};
  auto y = args.get<int32_t>("y");
  if (!y.ok()) return Err{y.error()};
  auto width = args.get<uint32_t>("width");
  if (!width.ok()) return Err{width.error()};
  auto height = args.get<uint32_t>("height");
  if (!height.ok()) return Err{height.error()};
  return Region{*x, *y, *width, *height};
}

}  // namespace

// Every hook takes the coordinator by reference, so it must outlive any hook call; the
// continuation is captured by value in each hook, and the label is copied into a string because
// the view may not stay valid.
capture::CaptureSessionHooks legacy_session_hooks(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator,
                                                  const capture::LegacyCaptureContinuation& continuation,
                                                  std::string_view label) {
  capture::CaptureSessionHooks hooks;
  hooks.bind = [&coordinator, continuation](const capture::CaptureWorkerId& id) {
    return as_status(capture::register_pending_legacy_worker(coordinator, continuation, id));
  };
  // The coordinator's error is turned into its text form like the other hooks.
  hooks.bound_worker = [&coordinator, continuation]() -> Result<capture::CaptureWorkerId> {
    auto r = capture::pending_legacy_worker(coordinator, continuation);
    if (!r.ok()) return Err_text(r.error().text());
    return *r;
  };
  // This hook returns the coordinator's result directly, without as_status.
  hooks.defer_termination = [app, &coordinator, continuation, label = std::string(label)](
                                const capture::CaptureWorkerId& id) {
    return capture::defer_legacy_worker_termination(app, coordinator, continuation, label, id);
  };
  hooks.park = [app, &coordinator, continuation](const capture::CaptureWorkerId& id) {
    return as_status(capture::mark_legacy_worker_pending(app, coordinator, continuation, id, 1));
  };
  return hooks;
}

void capture_fullscreen_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, read_coordinator(args));
  run_capture_command(request, coordinator, "capture-fullscreen", kCaptureWait,
                      [](ScreenService& s) { return capture_fullscreen_image(s); });
}

void capture_region_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, read_coordinator(args));
  QV_ARG(region, read_region(args));
  run_capture_command(request, coordinator, "capture-region", kCaptureWait,
                      [region](ScreenService& s) { return capture_region_image(s, region); });
}

void capture_window_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, read_coordinator(args));
  QV_ARG(window_id, args.get<uint32_t>("windowId"));
  run_capture_command(request, coordinator, "Capturing window", kCaptureWait,
                      [window_id](ScreenService& s) { return capture_window_image(s, window_id); });
}

void capture_monitor_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, read_coordinator(args));
  QV_ARG(monitor_id, args.get<uint32_t>("monitorId"));
  run_capture_command(request, coordinator, "capture-monitor", kCaptureWait,
                      [monitor_id](ScreenService& s) { return capture_monitor_image(s, monitor_id); });
}

void capture_region_from_monitor_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, read_coordinator(args));
  QV_ARG(monitor_id, args.get<uint32_t>("monitorId"));
  QV_ARG(region, read_region(args));
  run_capture_command(request, coordinator, "capture-monitor-region", kCaptureWait,
                      [monitor_id, region](ScreenService& s) {
                        return capture_region_from_monitor_image(s, monitor_id, region);
                      });
}

// Combining every monitor may take longer, so this arm waits kCombinedWait instead of
// kCaptureWait.
void capture_all_monitors_combined_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, read_coordinator(args));
  run_capture_command(request, coordinator, "capture-all-monitors", kCombinedWait,
                      [](ScreenService& s) { return capture_all_monitors_combined_image(s); });
}

}  // namespace qv::screenshot
