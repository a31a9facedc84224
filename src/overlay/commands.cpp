/*
 * Command arms for the region overlays. Each binds its arguments with command::Args and QV_ARG,
 * calls the overlay function that does the work, and turns the outcome into a reply.
 * answer_status, answer_bool and answer_image map a Status, a Result<bool> and an optional image
 * to resolve or reject. image_arm holds the argument reading shared by the three frozen-image
 * commands, and each "state" argument gives the shared capture::CaptureCoordinator.
 */
#include "overlay/commands.h"

#include "command/command.h"
#include "overlay/overlay_close.h"
#include "overlay/overlay_startup.h"
#include "overlay/quick_markup_promotion.h"

namespace qv::overlay {
namespace {

void answer_status(shell::Request& request, const Status& s) {
  // A successful Status resolves with null; a failure rejects with its error text.
  if (s.ok()) return request.responder.resolve(nullptr);
  request.responder.reject(Json(s.error()));
}

void answer_bool(shell::Request& request, const Result<bool>& r) {
  if (r.ok()) return request.responder.resolve(Json(*r));
  request.responder.reject(Json(r.error()));
}

void answer_image(shell::Request& request, std::optional<std::string> image) {
  // A missing image resolves with null rather than rejecting.
  if (!image) return request.responder.resolve(nullptr);
  // A whole monitor's PNG: handed over as a plain string, never re-parsed.
  request.responder.resolve_string(std::move(*image));
}

}  // namespace

void show_overlay_window_all_monitors_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, args.state<capture::CaptureCoordinator>("state"));
  QV_ARG(continuation, args.get<CaptureContinuation>("continuation"));
  answer_status(request, show_overlay_window_all_monitors(request.app, *coordinator, continuation));
}

void show_overlay_window_on_monitor_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, args.state<capture::CaptureCoordinator>("state"));
  QV_ARG(monitor_id, args.get<uint32_t>("monitorId"));
  QV_ARG(continuation, args.get<CaptureContinuation>("continuation"));
  answer_status(request, show_overlay_window_on_monitor(request.app, *coordinator, monitor_id, continuation));
}

void close_overlay_window_arm(shell::Request& request) {
  command::Args args(request);
  // The calling window is passed to the close function along with the label it names.
  QV_ARG(caller, args.caller_window());
  QV_ARG(label, args.get<std::string>("windowLabel"));
  QV_ARG(continuation, args.get<CaptureContinuation>("continuation"));
  answer_bool(request, close_overlay_window(*request.app, caller, label, continuation));
}

void close_overlay_capture_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(continuation, args.get<CaptureContinuation>("continuation"));
  QV_ARG(coordinator, args.state<capture::CaptureCoordinator>("state"));
  answer_bool(request, close_overlay_capture(*request.app, *coordinator, continuation));
}

void get_overlay_monitor_for_window_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(caller, args.caller_window());
  QV_ARG(label, args.get<std::string>("windowLabel"));
  QV_ARG(continuation, args.get<CaptureContinuation>("continuation"));
  auto monitor = overlay_monitor_for_window(caller, label, continuation);
  // Resolves with null when no monitor is known for the label.
  request.responder.resolve(monitor ? to_json(*monitor) : Json(nullptr));
}

void get_overlay_capture_continuation_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(caller, args.caller_window());
  auto continuation = overlay_continuation_for_window(caller);
  // Resolves with null when the calling window has no continuation.
  request.responder.resolve(continuation ? capture::to_json(*continuation) : Json(nullptr));
}

// The frozen-image commands read the same three arguments.
template <class Body>
void image_arm(shell::Request& request, Body body) {
  command::Args args(request);
  QV_ARG(caller, args.caller_window());
  QV_ARG(label, args.get<std::string>("windowLabel"));
  QV_ARG(continuation, args.get<CaptureContinuation>("continuation"));
  // body receives the three bound values by reference.
  body(caller, label, continuation);
}

void take_screenshot_data_arm(shell::Request& request) {
  image_arm(request, [&](auto& caller, auto& label, auto& c) {
    answer_image(request, take_overlay_image(caller, label, c));
  });
}

void get_screenshot_data_arm(shell::Request& request) {
  image_arm(request, [&](auto& caller, auto& label, auto& c) {
    answer_image(request, copy_overlay_image(caller, label, c));
  });
}

void clear_screenshot_data_arm(shell::Request& request) {
  image_arm(request, [&](auto& caller, auto& label, auto& c) {
    clear_capture_overlay_images(caller, label, c);
    // Clearing always resolves with null.
    request.responder.resolve(nullptr);
  });
}

void promote_overlay_to_quick_markup_arm(shell::Request& request) {
  // Checked before any argument is read, so a request without a window label gets this refusal
  // even when its arguments are bad.
  if (request.window_label.empty())
    return request.responder.reject(Json("current webview is not a WebviewWindow"));
  command::Args args(request);
  QV_ARG(coordinator, args.state<capture::CaptureCoordinator>("state"));
  QV_ARG(session_id, args.get<Uuid>("sessionId"));
  QV_ARG(label, args.get<std::string>("windowLabel"));
  QV_ARG(crop, args.get<capture::PixelRect>("crop"));
  auto view = promote_overlay_to_quick_markup(request.app, *coordinator, request.window_label, session_id, label, crop);
  if (!view.ok()) return request.responder.reject(Json(view.error()));
  // The session view reply goes out as JSON together with its bytes.
  request.responder.resolve_json_with_bytes(capture::session_view_reply(std::move(*view)));
}

}  // namespace qv::overlay
