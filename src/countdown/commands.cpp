/*
 * Command handlers that show and close the countdown window. Each one reads its arguments and the
 * managed coordinator through Args, calls the countdown window code, and answers through the
 * responder.
 */
#include "countdown/commands.h"

#include "command/command.h"
#include "countdown/countdown_window.h"

namespace qv::countdown {

void show_countdown_window_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(seconds, args.get<uint32_t>("seconds"));
  QV_ARG(continuation, args.get<capture::CaptureContinuation>("continuation"));
  QV_ARG(coordinator, args.state<capture::CaptureCoordinator>("state"));
  auto s = show_countdown_window(request.app, *coordinator, seconds, continuation);
  // A failure is rejected with its error text as a JSON string; success resolves with null.
  if (!s.ok()) return request.responder.reject(Json(s.error()));
  request.responder.resolve(nullptr);
}

void close_countdown_window_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(continuation, args.get<capture::CaptureContinuation>("continuation"));
  QV_ARG(coordinator, args.state<capture::CaptureCoordinator>("state"));
  auto r = close_countdown_window(request.app, *coordinator, continuation);
  if (!r.ok()) return request.responder.reject(Json(r.error()));
  // Resolves with whether a countdown window was found and closed.
  request.responder.resolve(Json(*r));
}

}  // namespace qv::countdown
