/*
 * Implements the window picker's two commands on the capture worker registry. Each arm gets the
 * screen service and hands the X work to run_unbound_capture with a family, a label used in its
 * error texts, a wait limit and the clock from command_clock. The arm then rejects with the error
 * text or resolves with the result. The list uses one family for all callers, while each window id
 * has its own thumbnail family, so only a preview of the same window is refused while one loads.
 */
#include "screenshot/window_commands.h"

#include "capture/worker/capture_command_run.h"
#include "command/command.h"
#include "screenshot/screen_access.h"
#include "screenshot/window_list.h"

namespace qv::screenshot {
namespace {

using namespace std::chrono_literals;

// These limits appear in the timeout texts, as in "timed out after 8 seconds".
constexpr auto kWindowListWait = 8s;
constexpr auto kThumbnailWait = 5s;

}  // namespace

Clock& command_clock(const shell::App& app) {
  // Uses the application's managed Clock when there is one, otherwise the process-wide system
  // clock.
  if (auto clock = app.state<Clock>()) return *clock;
  return system_clock();
}
void get_windows_arm(shell::Request& request) {
  QV_ARG(screen, screen_service(request.app.get()));
  auto list = capture::run_unbound_capture<std::vector<CapturableWindow>>(
      capture::capture_worker_registry(), "Loading window list", kWindowListWait, capture::CaptureFamily::window_list(),
      [screen](const capture::CaptureWorkerStopFlag&) { return list_capturable_windows(*screen); },
      command_clock(*request.app));
  if (!list.ok()) return request.responder.reject(Json(list.error()));
  request.responder.resolve(to_json(*list));
}

void get_window_thumbnail_arm(shell::Request& request) {
  command::Args args(request);
  // Both arguments are read before the screen service is looked up.
  QV_ARG(window_id, args.get<uint32_t>("windowId"));
  QV_ARG(max_size, args.get<uint32_t>("maxSize"));
  QV_ARG(screen, screen_service(request.app.get()));
  auto thumbnail = capture::run_unbound_capture<std::string>(
      capture::capture_worker_registry(), "Loading window preview", kThumbnailWait,
      capture::CaptureFamily::window_thumbnail(window_id),
      [screen, window_id, max_size](const capture::CaptureWorkerStopFlag&) {
        return window_thumbnail(*screen, window_id, max_size);
      },
      command_clock(*request.app));
  if (!thumbnail.ok()) return request.responder.reject(Json(thumbnail.error()));
  // The Base64 PNG is answered as a plain string.
  request.responder.resolve_string(std::move(thumbnail).value());
}

}  // namespace qv::screenshot
