/*
 * Command arms that unpack a shell request's arguments, call the matching coordinator or
 * finalization function, and settle the request's responder. Each arm reads its arguments in a
 * fixed order through QV_ARG, which leaves the arm at the first argument that fails. The arm then
 * hands the coordinator's CaptureResult to answer, which resolves with the converted value or
 * rejects with the error's coded JSON. The session view arm differs by replying with JSON plus
 * bytes. The PNG install arm differs by taking the streamed byte array before it builds its Args.
 */
#include "capture/session/commands.h"

#include "capture/session/capture_coordinator.h"
#include "capture/session/finalization.h"
#include "command/byte_array_args.h"

namespace qv::capture {
namespace {

// Settles the request exactly once. On success it resolves with to_json_fn applied to the value,
// and on failure it rejects with the coordinator error's JSON object, such as {"code":
// "staleRequest", "requestId": ...}.
template <class T, class ToJson>
void answer(shell::Request& request, const CaptureResult<T>& result, ToJson&& to_json_fn) {
  if (result.ok())
    request.responder.resolve(to_json_fn(result.value()));
  else
    request.responder.reject(result.error().to_json());
}

// The finalization functions succeed with true. The page needs only success, so the bool is
// dropped and the request resolves with JSON null.
void answer_null_or_error(shell::Request& request, const CaptureResult<bool>& result) {
  answer(request, result, [](bool) { return Json(nullptr); });
}

}  // namespace

void capture_status_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, args.state<CaptureCoordinator>("state"));
  // When there is no current lease, the status answers JSON null rather than an error.
  answer(request, capture_status(*coordinator),
         [](const std::optional<CaptureLease>& lease) { return lease ? to_json(*lease) : Json(nullptr); });
}

void transition_capture_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, args.state<CaptureCoordinator>("state"));
  QV_ARG(request_id, args.get<Uuid>("requestId"));
  QV_ARG(next, args.get<CapturePhase>("next"));
  answer(request, transition_capture(*coordinator, request_id, next),
         [](const CaptureLease& lease) { return to_json(lease); });
}

void capture_session_view_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, args.state<CaptureCoordinator>("state"));
  QV_ARG(session_id, args.get<Uuid>("sessionId"));
  QV_ARG(caller, args.caller_window());
  auto view = capture_session_view(*coordinator, session_id, caller);
  // An error rejects and returns early. Otherwise the view is moved into session_view_reply so its
  // image bytes travel beside the JSON reply.
  if (!view.ok()) return request.responder.reject(view.error().to_json());
  request.responder.resolve_json_with_bytes(session_view_reply(std::move(*view)));
}

void begin_finalize_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, args.state<CaptureCoordinator>("state"));
  QV_ARG(session_id, args.get<Uuid>("sessionId"));
  QV_ARG(operation_id, args.get<Uuid>("operationId"));
  QV_ARG(kind, args.get<MarkupCompletionKind>("kind"));
  QV_ARG(caller, args.caller_window());
  answer_null_or_error(request, begin_finalize(*coordinator, caller, session_id, operation_id, kind));
}

void install_finalized_png_arm(shell::Request& request) {
  // The streamed bytes are taken from the request before Args is built from it. read_byte_array
  // later resolves the "png" argument from args together with what was taken here.
  QV_ARG(streamed, command::take_byte_array(request, "png"));
  command::Args args(request);
  QV_ARG(coordinator, args.state<CaptureCoordinator>("state"));
  QV_ARG(session_id, args.get<Uuid>("sessionId"));
  QV_ARG(operation_id, args.get<Uuid>("operationId"));
  QV_ARG(png, command::read_byte_array(args, "png", streamed));
  QV_ARG(caller, args.caller_window());
  answer_null_or_error(request, install_finalized_png(*coordinator, caller, session_id, operation_id, png));
}

void recover_finalize_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, args.state<CaptureCoordinator>("state"));
  QV_ARG(session_id, args.get<Uuid>("sessionId"));
  QV_ARG(operation_id, args.get<Uuid>("operationId"));
  QV_ARG(caller, args.caller_window());
  answer_null_or_error(request, recover_finalize(*coordinator, caller, session_id, operation_id));
}

}  // namespace qv::capture
